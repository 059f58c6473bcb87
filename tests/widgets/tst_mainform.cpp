// The start-up apply on a real memo window, on the offscreen platform (an 800 x 800 screen).
//
// The window keeps its files in the program's folder, which this test moves into a fresh
// temporary folder (HomeSandbox): the settings file it makes and reads is its own. Each case
// starts from an empty folder.
#include "../support/cfgcontrols.h"
#include "../support/defaultsettings.h"
#include "application.h"
#include "../support/errorreports.h"
#include "../support/homesandbox.h"
#include "../support/memoform.h"
#include "../support/scratchfiles.h"
#include "inifile.h"
#include "main.h"
#include "timer.h"

#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using ScratchFiles::readBytes;
using ScratchFiles::setReadOnly;
using ScratchFiles::writeBytes;

namespace {

constexpr int Screen = 800;

} // namespace

class TestMainForm : public QObject, protected MemoFormFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void freshStartAppliesDefaultsAndWritesExampleFile();
    void geometryClippedToScreen_data();
    void geometryClippedToScreen();
    void coloursAndFont_data();
    void coloursAndFont();
    void memoFollowsWindowSize();
    void scrollBarsAndWrap_data();
    void scrollBarsAndWrap();
    void buttonsPlacedFromMemoSize_data();
    void buttonsPlacedFromMemoSize();
    void timerInterval_data();
    void timerInterval();
    void unwritableSettingsFileReported_data();
    void unwritableSettingsFileReported();
    void everyApplyWritesEveryKey();
    void eachMachineKeepsItsPlaceAndAHandEditWins();
    void fontNamesKeepTheirCharacters();

private:
    // Creates the memo window, not shown yet (the cases that need it shown show it); no
    // message box may come up.
    void createForm();
    // The settings dialog opened, `change` made in it, and OK pressed; the dialog then goes
    // with its memo window.
    void pressOk(const std::function<void()> &change = {});
};

void TestMainForm::initTestCase()
{
    TApplication::Title = u"Zendory"_s;
    const QSize screen(TMainForm::GetScreenSize(1), TMainForm::GetScreenSize(2));
    QCOMPARE(screen, QSize(Screen, Screen));
}

void TestMainForm::init()
{
    beginCase();
}

void TestMainForm::cleanup()
{
    endCase();
}

void TestMainForm::createForm()
{
    ErrorReports reports;
    m_form = std::make_unique<TMainForm>();
    QCOMPARE(reports.seen, QStringList());
    QCOMPARE(MainForm, m_form.get());
}

void TestMainForm::pressOk(const std::function<void()> &change)
{
    m_form->BtnClick();
    QVERIFY(CFGForm && CFGForm->isVisible());
    if (change)
        change();
    QTest::mouseClick(CfgControls::button("Btn_OK"), Qt::LeftButton);
    QVERIFY(!CFGForm->isVisible());
    delete CFGForm;
}

// No settings file: the defaults, nothing clipped on this screen, and the file created with
// all seventeen keys exactly as a fresh start writes it.
void TestMainForm::freshStartAppliesDefaultsAndWritesExampleFile()
{
    createForm();
    TMainForm &form = *m_form;

    QCOMPARE(HomeDir, HomeSandbox::folder() + u'/');
    QCOMPARE(form.geometry(), QRect(500, 100, 250, 250));
    QCOMPARE(form.Memo->geometry(), form.rect());
    QCOMPARE(form.Memo->palette().color(QPalette::Base), QColor(255, 255, 255));
    QCOMPARE(form.Memo->palette().color(QPalette::Text), QColor(0, 0, 0));
    QCOMPARE(form.Memo->font().pointSize(), 10);
    // Rendered by the face the settings name (a Japanese Gothic for the Windows name).
    QCOMPARE(QFontInfo(form.Memo->font()).family(), QFontInfo(QFont(u"ＭＳ ゴシック"_s)).family());
    QCOMPARE(form.Memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(form.Memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(form.Btn->isVisibleTo(&form));
    QVERIFY(form.BtnE->isVisibleTo(&form));
    QCOMPARE(form.Timer->Interval(), 30000);

    QCOMPARE(readBytes(settingsPath()), DefaultSettingsFile(ThisMachine()));
}

void TestMainForm::geometryClippedToScreen_data()
{
    QTest::addColumn<QRect>("given"); // LEFT, TOP, W, H in the file
    QTest::addColumn<QRect>("expected");

    QTest::newRow("beyond the right and lower edges")
        << QRect(950, 700, 250, 250) << QRect(699, 699, 100, 100);
    QTest::newRow("at the last place that stays")
        << QRect(699, 699, 100, 100) << QRect(699, 699, 100, 100);
    QTest::newRow("size beyond the screen")
        << QRect(500, 100, 400, 800) << QRect(500, 100, 299, 699);
    QTest::newRow("partly off the screen to the left and above")
        << QRect(-300, -50, 250, 250) << QRect(-300, -50, 250, 250);
}

void TestMainForm::geometryClippedToScreen()
{
    QFETCH(QRect, given);
    QFETCH(QRect, expected);

    writeBytes(settingsPath(),
               QByteArray("[Setting]\r\nLEFT=%1\r\nTOP=%2\r\nW=%3\r\nH=%4\r\n")
                   .replace("%1", QByteArray::number(given.x()))
                   .replace("%2", QByteArray::number(given.y()))
                   .replace("%3", QByteArray::number(given.width()))
                   .replace("%4", QByteArray::number(given.height())));
    createForm();
    TMainForm &form = *m_form;

    QCOMPARE(form.geometry(), expected);
    QCOMPARE(form.Memo->geometry(), form.rect());
    QCOMPARE(MemoSettings.Left, expected.x());
    QCOMPARE(MemoSettings.W, expected.width());

    // Written back as clipped, also into this machine's own section (a machine with a larger
    // screen that shares the file keeps its own place and size there).
    const TIniFile ini(settingsPath());
    for (const QString &section : {u"Setting"_s, u"Setting."_s + ThisMachine()}) {
        QCOMPARE(ini.ReadInteger(section, u"LEFT"_s, 0), expected.x());
        QCOMPARE(ini.ReadInteger(section, u"TOP"_s, 0), expected.y());
        QCOMPARE(ini.ReadInteger(section, u"W"_s, 0), expected.width());
        QCOMPARE(ini.ReadInteger(section, u"H"_s, 0), expected.height());
    }

    // Shown, the window stands where the settings put it and the memo still fills it.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.geometry(), expected);
    QCOMPARE(form.Memo->geometry(), form.rect());
}

void TestMainForm::coloursAndFont_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<QString>("family");

    QTest::newRow("colour parts, size and face")
        << QByteArray("[BG]\r\nR=10\r\nG=20\r\nB=30\r\n"
                      "[FONT]\r\nR=40\r\nG=50\r\nB=60\r\nSIZE=14\r\nNAME=DejaVu Sans\r\n")
        << QColor(10, 20, 30) << QColor(40, 50, 60) << 14 << u"DejaVu Sans"_s;
    QTest::newRow("background red 256 carries into green")
        << QByteArray("[BG]\r\nR=256\r\nG=0\r\nB=0\r\n")
        << QColor(0, 1, 0) << QColor(0, 0, 0) << 10 << u"ＭＳ ゴシック"_s;
    QTest::newRow("empty face name keeps the window's face")
        << QByteArray("[FONT]\r\nNAME=\r\n")
        << QColor(255, 255, 255) << QColor(0, 0, 0) << 10 << u"ＭＳ Ｐゴシック"_s;
    QTest::newRow("face name cut to 31 bytes")
        << QByteArray("[FONT]\r\nNAME=" + QByteArray(40, 'f') + "\r\n")
        << QColor(255, 255, 255) << QColor(0, 0, 0) << 10 << QString(31, u'f');
}

void TestMainForm::coloursAndFont()
{
    QFETCH(QByteArray, settings);
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    QFETCH(int, pointSize);
    QFETCH(QString, family);

    writeBytes(settingsPath(), settings);
    createForm();

    const QPlainTextEdit &memo = *m_form->Memo;
    QCOMPARE(memo.palette().color(QPalette::Base), base);
    QCOMPARE(memo.palette().color(QPalette::Text), text);
    QCOMPARE(memo.font().pointSize(), pointSize);
    QCOMPARE(QFontInfo(memo.font()).family(), QFontInfo(QFont(family)).family());
}

// The window asks for a fixed size (the window manager may not resize it); the memo fills the
// window at any size all the same (a tiling compositor gives one whatever the window asks),
// and the buttons are placed only by the apply and stay where it put them.
void TestMainForm::memoFollowsWindowSize()
{
    createForm();
    TMainForm &form = *m_form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.minimumSize(), form.size());
    QCOMPARE(form.maximumSize(), form.size());
    const QRect btn = form.Btn->geometry();
    const QRect btnE = form.BtnE->geometry();

    form.setFixedSize(400, 320);
    QTRY_COMPARE(form.size(), QSize(400, 320));
    QCOMPARE(form.Memo->geometry(), form.rect());
    QCOMPARE(form.Btn->geometry(), btn);
    QCOMPARE(form.BtnE->geometry(), btnE);
}

// With a horizontal bar the lines no longer wrap but scroll sideways.
void TestMainForm::scrollBarsAndWrap_data()
{
    QTest::addColumn<bool>("yoko");
    QTest::addColumn<bool>("tate");

    QTest::newRow("both") << true << true;
    QTest::newRow("horizontal only") << true << false;
    QTest::newRow("vertical only") << false << true;
    QTest::newRow("none") << false << false;
}

void TestMainForm::scrollBarsAndWrap()
{
    QFETCH(bool, yoko);
    QFETCH(bool, tate);

    writeBytes(settingsPath(), QByteArray("[BAR]\r\nYOKO=") + (yoko ? "1" : "0") + "\r\nTATE="
                                   + (tate ? "1" : "0") + "\r\n");
    createForm();

    const QPlainTextEdit &memo = *m_form->Memo;
    QCOMPARE(memo.horizontalScrollBarPolicy(), yoko ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo.verticalScrollBarPolicy(), tate ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo.lineWrapMode(), yoko ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
}

// Both bottoms 20 px above the memo's lower edge, the right edges 80 (Btn) and 20 (BtnE) px
// from its right edge, whether the buttons are shown or not.
void TestMainForm::buttonsPlacedFromMemoSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("settingsButton");
    QTest::addColumn<bool>("exitButton");

    QTest::newRow("defaults") << QSize(250, 250) << true << true;
    QTest::newRow("both hidden, still placed") << QSize(300, 200) << false << false;
    QTest::newRow("only the exit button") << QSize(400, 300) << false << true;
    QTest::newRow("window narrower than the buttons") << QSize(100, 40) << true << false;
}

void TestMainForm::buttonsPlacedFromMemoSize()
{
    QFETCH(QSize, size);
    QFETCH(bool, settingsButton);
    QFETCH(bool, exitButton);

    writeBytes(settingsPath(), QByteArray("[Setting]\r\nLEFT=0\r\nTOP=0\r\nW=")
                                   + QByteArray::number(size.width()) + "\r\nH="
                                   + QByteArray::number(size.height()) + "\r\nCONF_Visible="
                                   + (settingsButton ? "1" : "0") + "\r\nEND_Visible="
                                   + (exitButton ? "1" : "0") + "\r\n");
    createForm();
    TMainForm &form = *m_form;
    QCOMPARE(form.Memo->size(), size);

    QCOMPARE(form.Btn->isVisibleTo(&form), settingsButton);
    QCOMPARE(form.BtnE->isVisibleTo(&form), exitButton);
    QCOMPARE(form.Btn->size(), QSize(57, 25));
    QCOMPARE(form.BtnE->size(), QSize(57, 26));
    const QRect btn = form.Btn->geometry();
    const QRect btnE = form.BtnE->geometry();
    QCOMPARE(btn.x() + btn.width(), size.width() - 80);
    QCOMPARE(btn.y() + btn.height(), size.height() - 20);
    QCOMPARE(btnE.x() + btnE.width(), size.width() - 20);
    QCOMPARE(btnE.y() + btnE.height(), size.height() - 20);
}

void TestMainForm::timerInterval_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("interval");

    QTest::newRow("hand-made section and key letters")
        << QByteArray("[save]\r\nInterval=10\r\n") << 10000;
    QTest::newRow("zero: no autosave") << QByteArray("[SAVE]\r\ninterval=0\r\n") << 0;
}

void TestMainForm::timerInterval()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, interval);

    writeBytes(settingsPath(), settings);
    createForm();
    QCOMPARE(m_form->Timer->Interval(), interval);
}

// A settings file that cannot be written is reported; the window keeps what the apply gave
// it and is still created and shown.
void TestMainForm::unwritableSettingsFileReported_data()
{
    QTest::addColumn<bool>("folder"); // a folder named setting.ini, else a read-only file
    QTest::addColumn<QString>("reason"); // the system's, under the report's own words

    QTest::newRow("read-only file") << false << u"is read-only"_s;
    QTest::newRow("folder named setting.ini") << true << u"cannot be read"_s;
}

void TestMainForm::unwritableSettingsFileReported()
{
    QFETCH(bool, folder);
    QFETCH(QString, reason);

    const QByteArray old("[Setting]\r\nLEFT=10\r\nTOP=20\r\nW=300\r\nH=200\r\n");
    if (folder) {
        QVERIFY(QDir(HomeSandbox::folder()).mkdir(u"setting.ini"_s));
    } else {
        writeBytes(settingsPath(), old);
        setReadOnly(settingsPath(), true);
    }

    {
        ErrorReports reports;
        m_form = std::make_unique<TMainForm>();
        // One error box, captioned with the program's title.
        QCOMPARE(reports.seen, QStringList{u"Zendory: "_s + settingsPath() + u" に書き込めません. | "_s
                                           + reason});
    }

    TMainForm &form = *m_form;
    QCOMPARE(form.geometry(), folder ? QRect(500, 100, 250, 250) : QRect(10, 20, 300, 200));
    QCOMPARE(form.Memo->geometry(), form.rect());
    if (folder)
        QVERIFY(QFileInfo(settingsPath()).isDir());
    else
        QCOMPARE(readBytes(settingsPath()), old);

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

// Every apply writes all seventeen keys in the file's order, with the place and size as
// clipped to this 800 x 800 screen: the start-up's own, an OK that changed nothing (the
// dialog's fields having clamped what they show), and an OK after keys were deleted by hand.
void TestMainForm::everyApplyWritesEveryKey()
{
    const QByteArray face = DefaultFaceCp932;
    const QByteArray own = "[Setting." + ThisMachine().toUtf8() + "]\r\nTOP=100\r\nLEFT=500\r\n"
                           "W=299\r\nH=250\r\n";
    writeBytes(settingsPath(), "[Setting]\r\nW=1500\r\n[BG]\r\nG=-5\r\n[FONT]\r\nSIZE=150\r\n"
                               "[SAVE]\r\ninterval=0\r\n");
    createForm();
    QCOMPARE(m_form->geometry(), QRect(500, 100, 299, 250));
    QCOMPARE(readBytes(settingsPath()),
             QByteArray("[Setting]\r\nW=299\r\nTOP=100\r\nLEFT=500\r\nH=250\r\nCONF_Visible=1\r\n"
                        "END_Visible=1\r\n[BG]\r\nG=-5\r\nR=255\r\nB=255\r\n"
                        "[FONT]\r\nSIZE=150\r\nR=0\r\nG=0\r\nB=0\r\nNAME=" + face + "\r\n"
                        "[SAVE]\r\ninterval=0\r\n[BAR]\r\nYOKO=0\r\nTATE=0\r\n" + own));

    pressOk();
    const QByteArray applied =
        "[Setting]\r\nW=299\r\nTOP=100\r\nLEFT=500\r\nH=250\r\nCONF_Visible=1\r\n"
        "END_Visible=1\r\n[BG]\r\nG=0\r\nR=255\r\nB=255\r\n"
        "[FONT]\r\nSIZE=100\r\nR=0\r\nG=0\r\nB=0\r\nNAME=" + face + "\r\n"
        "[SAVE]\r\ninterval=1\r\n[BAR]\r\nYOKO=0\r\nTATE=0\r\n" + own;
    QCOMPARE(readBytes(settingsPath()), applied);

    // Keys deleted while the memo runs come back with the next OK, added to their sections;
    // what the user wrote stays.
    writeBytes(settingsPath(), "; mine\r\n[Setting]\r\nW=299\r\n[SAVE]\r\n");
    pressOk();
    QCOMPARE(readBytes(settingsPath()),
             QByteArray("; mine\r\n[Setting]\r\nW=299\r\nTOP=100\r\nLEFT=500\r\nH=250\r\n"
                        "CONF_Visible=1\r\nEND_Visible=1\r\n[SAVE]\r\ninterval=1\r\n"
                        "[BG]\r\nR=255\r\nG=0\r\nB=255\r\n"
                        "[FONT]\r\nR=0\r\nG=0\r\nB=0\r\nSIZE=100\r\nNAME=" + face + "\r\n"
                        "[BAR]\r\nYOKO=0\r\nTATE=0\r\n" + own));
}

// This machine moves its window in the dialog; another machine sharing the file then applies
// its own place: this one's next start comes back at its own. A hand edit of [Setting] then
// takes effect at the next start.
void TestMainForm::eachMachineKeepsItsPlaceAndAHandEditWins()
{
    createForm();
    pressOk([] {
        CfgControls::field("Edt_Left")->setValue(400);
        CfgControls::field("Edt_Top")->setValue(150);
    });
    QCOMPARE(m_form->geometry(), QRect(400, 150, 250, 250));
    m_form.reset();

    TIniFile ini(settingsPath());
    TIniFile::Batch other;
    for (const QString &section : {u"Setting"_s, u"Setting.other-machine"_s}) {
        other.WriteInteger(section, u"TOP"_s, 60);
        other.WriteInteger(section, u"LEFT"_s, 50);
        other.WriteInteger(section, u"W"_s, 300);
        other.WriteInteger(section, u"H"_s, 200);
    }
    ini.Write(other);
    createForm();
    QCOMPARE(m_form->geometry(), QRect(400, 150, 250, 250));
    QCOMPARE(ini.ReadInteger(u"Setting"_s, u"LEFT"_s, 0), 400);
    QCOMPARE(ini.ReadInteger(u"Setting.other-machine"_s, u"LEFT"_s, 0), 50);
    m_form.reset();

    ini.WriteInteger(u"Setting"_s, u"LEFT"_s, 300);
    createForm();
    QCOMPARE(m_form->geometry(), QRect(300, 150, 250, 250));
    m_form.reset();

    // The other machine applies again: this one keeps its own, the place the hand edit gave.
    ini.Write(other);
    createForm();
    QCOMPARE(m_form->geometry(), QRect(300, 150, 250, 250));
}

// A CP932 name that is also valid UTF-8 (ﾃｽ, C3 BD) is read as the Windows program wrote it
// and stays CP932; a name CP932 cannot hold, chosen in the dialog, turns the file into UTF-8
// with a byte-order mark and comes back whole at the next start.
void TestMainForm::fontNamesKeepTheirCharacters()
{
    writeBytes(settingsPath(), "[FONT]\r\nNAME=\xC3\xBD\r\n");
    createForm();
    QCOMPARE(MemoSettings.FT_NAME, u"ﾃｽ"_s);
    QVERIFY(readBytes(settingsPath()).startsWith("[FONT]\r\nNAME=\xC3\xBD\r\n"));

    const QString korean = u"맑은 고딕"_s;
    // Typed as an input method commits it.
    pressOk([&korean] { CfgControls::fontBox()->lineEdit()->setText(korean); });
    const QByteArray written = readBytes(settingsPath());
    QVERIFY(written.startsWith("\xEF\xBB\xBF[FONT]\r\nNAME=" + korean.toUtf8() + "\r\n"));
    m_form.reset();

    createForm();
    QCOMPARE(MemoSettings.FT_NAME, korean);
    QCOMPARE(readBytes(settingsPath()), written);
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    HomeSandbox::enter();
    TestMainForm test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainform.moc"
