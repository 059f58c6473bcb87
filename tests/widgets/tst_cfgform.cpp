// The settings dialog with the real memo window: the fill, OK, cancel and the close box,
// a failing write, the dialog's place, and the program's end while it is open.
#include "../support/cfgcontrols.h"
#include "../support/homesandbox.h"
#include "UnitTDKNumEdit.h"
#include "application.h"
#include "cfgformfixture.h"
#include "fontlist.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace CfgFormFixture;

class TestCfgForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void fill_data();
    void fill();
    void geometryStaysTheSettings();
    void fontBox();
    void okAppliesTheTypedValues();
    void clippedValuesShowNextTime();
    void closingAppliesNothing_data();
    void closingAppliesNothing();
    void refillWhileOpen();
    void keyboardBackToTheMemo_data();
    void keyboardBackToTheMemo();
    void failingWriteKeepsTheDialogOpen();
    void placeIsKept();
    void quitWithTheDialogOpen();
};

void TestCfgForm::initTestCase()
{
    createForms();
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
}

void TestCfgForm::init()
{
    resetForms();
}

void TestCfgForm::cleanupTestCase()
{
    destroyForms();
}

void TestCfgForm::fill_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("shown");

    QTest::newRow("width 1500 shows 1000") << u"Edt_W"_s << 1500 << 1000;
    QTest::newRow("width 60 shows 100") << u"Edt_W"_s << 60 << 100;
    QTest::newRow("height 1200 shows 1000") << u"Edt_H"_s << 1200 << 1000;
    QTest::newRow("height in range") << u"Edt_H"_s << 321 << 321;
    QTest::newRow("negative Top shows 0") << u"Edt_Top"_s << -30 << 0;
    QTest::newRow("negative Left shows 0") << u"Edt_Left"_s << -300 << 0;
    QTest::newRow("Left 2500 shows 2000") << u"Edt_Left"_s << 2500 << 2000;
    QTest::newRow("colour 300 shows 255") << u"Edt_BG_R"_s << 300 << 255;
    QTest::newRow("colour -1 shows 0") << u"Edt_FT_B"_s << -1 << 0;
    QTest::newRow("colour in range") << u"Edt_FT_G"_s << 128 << 128;
    QTest::newRow("font size 150 shows 100") << u"Edt_FT_SIZE"_s << 150 << 100;
    QTest::newRow("font size 0 shows 1") << u"Edt_FT_SIZE"_s << 0 << 1;
    QTest::newRow("SAVE 0 shows 1") << u"Edt_SAVE"_s << 0 << 1;
    QTest::newRow("SAVE 6000 shows 5000") << u"Edt_SAVE"_s << 6000 << 5000;
}

// Every field comes from the settings and shows the nearer bound of a value outside its range;
// OK applies that bound.
void TestCfgForm::fill()
{
    QFETCH(QString, field);
    QFETCH(int, source);
    QFETCH(int, shown);

    const QHash<QString, int TMemoSettings::*> settings = {
        {u"Edt_W"_s, &TMemoSettings::W},       {u"Edt_H"_s, &TMemoSettings::H},
        {u"Edt_Top"_s, &TMemoSettings::Top},   {u"Edt_Left"_s, &TMemoSettings::Left},
        {u"Edt_BG_R"_s, &TMemoSettings::BG_R}, {u"Edt_FT_G"_s, &TMemoSettings::FT_G},
        {u"Edt_FT_B"_s, &TMemoSettings::FT_B}, {u"Edt_FT_SIZE"_s, &TMemoSettings::FT_SIZE},
        {u"Edt_SAVE"_s, &TMemoSettings::SAVE},
    };
    MemoSettings.*settings.value(field) = source;

    MainForm->BtnClick();
    auto *edit = CFGForm->findChild<TDKNumEdit *>(field);
    QVERIFY(edit);
    QCOMPARE(edit->Value(), shown);
    QCOMPARE(edit->text(), QString::number(shown));

    // (The geometry is then also clipped to the screen.)
    QTest::mouseClick(CfgControls::button("Btn_OK"), Qt::LeftButton);
    if (!QStringList{u"Edt_W"_s, u"Edt_H"_s, u"Edt_Top"_s, u"Edt_Left"_s}.contains(field))
        QCOMPARE(MemoSettings.*settings.value(field), shown);
}

// A window manager or compositor that put the window elsewhere (sway tiling it, mutter
// placing it) changes neither what the dialog shows nor, through one OK with nothing changed,
// what setting.ini holds.
void TestCfgForm::geometryStaysTheSettings()
{
    // The user's geometry, chosen in the dialog.
    MainForm->BtnClick();
    CfgControls::field("Edt_Top")->setValue(150);
    CfgControls::field("Edt_Left")->setValue(400);
    CfgControls::field("Edt_W")->setValue(300);
    CfgControls::field("Edt_H")->setValue(200);
    QTest::mouseClick(CfgControls::button("Btn_OK"), Qt::LeftButton);
    const QByteArray written = iniBytes();

    MainForm->move(0, 0);
    MainForm->Memo->resize(636, 739);
    MainForm->BtnClick();
    const QHash<QString, int> shown = {
        {u"Edt_Top"_s, 150}, {u"Edt_Left"_s, 400}, {u"Edt_W"_s, 300}, {u"Edt_H"_s, 200}};
    for (auto field = shown.cbegin(); field != shown.cend(); ++field)
        QCOMPARE(CFGForm->findChild<TDKNumEdit *>(field.key())->Value(), field.value());

    QTest::mouseClick(CfgControls::button("Btn_OK"), Qt::LeftButton);
    QCOMPARE(iniBytes(), written);
    QCOMPARE(iniInteger(u"Setting"_s, u"LEFT"_s), 400);
}

void TestCfgForm::fontBox()
{
    MemoSettings.FT_NAME = u"No Such Font 7"_s;
    MainForm->BtnClick();

    QComboBox *box = CfgControls::fontBox();
    QCOMPARE(box->currentText(), u"No Such Font 7"_s);
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    // The installed families, each name once as a user reads it, sorted, with "Default".
    QCOMPARE(items, ScreenFontList(QFontDatabase::families()));
    QVERIFY(items.contains(u"Default"_s));
    QVERIFY(items.contains(u"DejaVu Sans"_s));

    // A second opening replaces the list rather than adding to it, and OK keeps the name.
    MainForm->BtnClick();
    QCOMPARE(box->count(), items.size());
    QTest::mouseClick(CfgControls::button("Btn_OK"), Qt::LeftButton);
    QCOMPARE(MemoSettings.FT_NAME, u"No Such Font 7"_s);
}

// What was typed reaches the window, the memo and the file; a field still being typed in
// (the focus never left it) gives its current value, clamped.
void TestCfgForm::okAppliesTheTypedValues()
{
    QVERIFY(openAndActivate());
    CfgControls::field("Edt_W")->setFocus();
    CfgControls::field("Edt_W")->selectAll();
    QTest::keyClicks(CfgControls::field("Edt_W"), u"280"_s);
    CfgControls::field("Edt_BG_B")->setFocus();
    CfgControls::field("Edt_BG_B")->selectAll();
    QTest::keyClicks(CfgControls::field("Edt_BG_B"), u"40"_s);
    QTest::mouseClick(CfgControls::check("Chk_SCT"), Qt::LeftButton);
    QTest::mouseClick(CfgControls::check("Chk_CBV"), Qt::LeftButton);
    CfgControls::fontBox()->lineEdit()->selectAll();
    QTest::keyClicks(CfgControls::fontBox()->lineEdit(), u"My Font"_s);
    CfgControls::field("Edt_BG_G")->setFocus();
    CfgControls::field("Edt_BG_G")->selectAll();
    QTest::keyClicks(CfgControls::field("Edt_BG_G"), u"5000"_s);
    QCOMPARE(CfgControls::field("Edt_BG_G")->text(), u"5000"_s);

    QTest::keyClick(CfgControls::field("Edt_BG_G"), Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(!CFGForm->isVisible());

    QCOMPARE(MemoSettings.W, 280);
    QCOMPARE(MainForm->width(), 280);
    QCOMPARE(MainForm->Memo->palette().color(QPalette::Base), QColor(255, 255, 40));
    QVERIFY(MainForm->Memo->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn);
    QVERIFY(MainForm->Btn->isHidden());
    QCOMPARE(MemoSettings.FT_NAME, u"My Font"_s);
    QCOMPARE(iniInteger(u"Setting"_s, u"W"_s), 280);
    QCOMPARE(iniInteger(u"BG"_s, u"G"_s), 255);
    QCOMPARE(iniInteger(u"BG"_s, u"B"_s), 40);
    QCOMPARE(iniInteger(u"BAR"_s, u"TATE"_s), 1);
    QCOMPARE(iniInteger(u"Setting"_s, u"CONF_Visible"_s), 0);
    QCOMPARE(TIniFile(iniPath()).ReadString(u"FONT"_s, u"NAME"_s, {}), u"My Font"_s);
}

// The window is clipped to the (800 x 800) screen on OK, and the next opening shows it so.
void TestCfgForm::clippedValuesShowNextTime()
{
    MainForm->BtnClick();
    CfgControls::field("Edt_Left")->setValue(2000);
    CfgControls::field("Edt_W")->setValue(1000);
    QTest::mouseClick(CfgControls::button("Btn_OK"), Qt::LeftButton);
    QCOMPARE(MainForm->geometry(), QRect(699, 100, 100, 250));

    MainForm->BtnClick();
    QCOMPARE(CfgControls::field("Edt_Left")->Value(), 699);
    QCOMPARE(CfgControls::field("Edt_W")->Value(), 100);
}

void TestCfgForm::closingAppliesNothing_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("cancel button") << false;
    QTest::newRow("close box") << true;
}

void TestCfgForm::closingAppliesNothing()
{
    QFETCH(bool, closeBox);
    MainForm->BtnClick();
    CfgControls::field("Edt_BG_R")->setValue(10);
    CfgControls::field("Edt_W")->setValue(400);
    QTest::mouseClick(CfgControls::check("Chk_SCY"), Qt::LeftButton);
    const QByteArray fileBefore = iniBytes();
    const TMemoSettings settingsBefore = MemoSettings;
    const QRect geometryBefore = MainForm->geometry();

    if (closeBox) {
        // The window system's request, as the close box sends it. It is accepted: a refusal
        // would also refuse the close that the application's quit sends to every window.
        QCloseEvent event;
        QCoreApplication::sendEvent(CFGForm->windowHandle(), &event);
        QVERIFY(event.isAccepted());
    } else {
        QTest::mouseClick(CfgControls::button("Btn_X"), Qt::LeftButton);
    }

    QVERIFY(!CFGForm->isVisible());
    QCOMPARE(iniBytes(), fileBefore);
    QVERIFY(MemoSettings == settingsBefore);
    QCOMPARE(MainForm->geometry(), geometryBefore);
    QCOMPARE(MainForm->Memo->palette().color(QPalette::Base), QColor(255, 255, 255));
    // Nothing of the unconfirmed values comes back with the next opening.
    MainForm->BtnClick();
    QCOMPARE(CfgControls::field("Edt_BG_R")->Value(), 255);
    QVERIFY(!CfgControls::check("Chk_SCY")->isChecked());
}

// A click on the memo's settings button, then OK or cancel: the memo window is active again
// and typing goes into the memo, not to the button (where Space, an input method's key,
// would open the dialog again).
void TestCfgForm::keyboardBackToTheMemo_data()
{
    QTest::addColumn<QString>("closeWith");
    QTest::newRow("OK") << u"Btn_OK"_s;
    QTest::newRow("cancel") << u"Btn_X"_s;
}

void TestCfgForm::keyboardBackToTheMemo()
{
    QFETCH(QString, closeWith);
    MainForm->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), MainForm);
    QTRY_COMPARE(QApplication::focusWidget(), MainForm->Memo);

    QTest::mouseClick(MainForm->Btn, Qt::LeftButton);
    QVERIFY(CFGForm && CFGForm->isVisible());
    CFGForm->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), CFGForm);
    QTest::mouseClick(CfgControls::button(qPrintable(closeWith)), Qt::LeftButton);
    QVERIFY(!CFGForm->isVisible());
    MainForm->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), MainForm);

    QCOMPARE(QApplication::focusWidget(), MainForm->Memo);
    const QString before = MainForm->Memo->toPlainText();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(MainForm->Memo->toPlainText().size(), before.size() + 1);
    QVERIFY(!CFGForm->isVisible());
}

// The settings command on an open dialog refills it where it stands, without activating it.
void TestCfgForm::refillWhileOpen()
{
    QVERIFY(openAndActivate());
    CFGForm->move(40, 60);
    CfgControls::field("Edt_BG_R")->setFocus();
    CfgControls::field("Edt_BG_R")->selectAll();
    QTest::keyClicks(CfgControls::field("Edt_BG_R"), u"12"_s);
    MainForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
    MemoSettings.FT_SIZE = 33;

    MainForm->BtnClick();
    QCoreApplication::processEvents();

    QVERIFY(CFGForm->isVisible());
    QCOMPARE(CFGForm->pos(), QPoint(40, 60));
    QCOMPARE(QApplication::activeWindow(), MainForm);
    QCOMPARE(CfgControls::field("Edt_BG_R")->Value(), 255);
    QCOMPARE(CfgControls::field("Edt_BG_R")->text(), u"255"_s);
    QCOMPARE(CfgControls::field("Edt_FT_SIZE")->Value(), 33);
}

void TestCfgForm::failingWriteKeepsTheDialogOpen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TIniFile *const realIniFile = IniFile;
    TIniFile unwritable(dir.filePath(u"no such folder/setting.ini"_s));
    IniFile = &unwritable;

    MainForm->BtnClick();
    CfgControls::field("Edt_BG_R")->setValue(10);
    // The report is a modal box: answer it from the event loop it runs, keeping its text.
    QString report;
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&report] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            report = box->text();
            box->accept();
        }
    });
    answer.start(10);
    QTest::mouseClick(CfgControls::button("Btn_OK"), Qt::LeftButton);
    answer.stop();
    IniFile = realIniFile;

    QCOMPARE(report, unwritable.FileName() + u" に書き込めません."_s);
    QVERIFY(CFGForm->isVisible());
    QCOMPARE(CfgControls::field("Edt_BG_R")->Value(), 10);
    // The apply itself happened before the write failed.
    QCOMPARE(MemoSettings.BG_R, 10);
}

// Made by its first opening, first shown at the designed place, then wherever the user
// left it.
void TestCfgForm::placeIsKept()
{
    delete CFGForm;
    MainForm->BtnClick();
    QVERIFY(CFGForm);
    QVERIFY(CFGForm->isVisible());
    QCOMPARE(CFGForm->pos(), QPoint(299, 149));
    QCOMPARE(CFGForm->size(), QSize(413, 273));
    QCOMPARE(CFGForm->minimumSize(), CFGForm->maximumSize());

    CFGForm->move(120, 30);
    QTest::mouseClick(CfgControls::button("Btn_X"), Qt::LeftButton);
    MainForm->BtnClick();
    QCOMPARE(CFGForm->pos(), QPoint(120, 30));
}

// The program ends while the dialog is open (this runs last: it closes the windows).
void TestCfgForm::quitWithTheDialogOpen()
{
    MainForm->BtnClick();
    QTimer::singleShot(0, [] { TApplication::Terminate(); });
    // A refused quit would leave the loop running: end it from here instead, and fail.
    QTimer refused;
    refused.setSingleShot(true);
    connect(&refused, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    refused.start(5000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!CFGForm->isVisible());
}

// The memo keeps its files beside its executable: the tests run in a copy of this program in
// a temporary folder, so that nothing is written next to the build.
int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    HomeSandbox::enter();
    TApplication::Title = u"Zendory"_s;
    TestCfgForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cfgform.moc"
