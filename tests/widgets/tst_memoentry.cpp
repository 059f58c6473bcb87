// What may enter the memo's text, on a real memo window (offscreen): a zero byte and the
// characters Qt's text document keeps for itself, pasted, dropped or committed by an input
// method, then saved and read again at the next start. A zero byte saved would end the text
// there at the next load; Qt would turn U+FDD0 and U+FDD1 into line breaks.
#include "../support/homesandbox.h"
#include "../support/memoform.h"
#include "../support/scratchfiles.h"

#include "application.h"
#include "beep.h"
#include "editordocument.h"
#include "main.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

using namespace Qt::StringLiterals;
using MemoForm::tick;
using ScratchFiles::readBytes;
using ScratchFiles::writeBytes;

class TestMemoEntry : public QObject, protected MemoFormFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { TApplication::Title = u"Zendory"_s; }
    void init();
    void cleanup();

    void enteredTextSavedAndReloaded_data();
    void enteredTextSavedAndReloaded();
    void loadedFileLeavesOutWhatQtWouldBreak();

private:
    void enter(const QString &way, const QString &text);
    int m_beeps = 0;
};

void TestMemoEntry::init()
{
    beginCase();
    m_beeps = 0;
    SetMessageBeepSound([this] { ++m_beeps; });
}

void TestMemoEntry::cleanup()
{
    endCase();
    SetMessageBeepSound({});
}

// Puts `text` at the end of the memo the way `way` names.
void TestMemoEntry::enter(const QString &way, const QString &text)
{
    QPlainTextEdit *memo = m_form->Memo;
    memo->moveCursor(QTextCursor::End);
    if (way == u"paste") {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    } else if (way == u"paste UTF-8") {
        // As another program's clipboard reaches Qt: bytes.
        auto *data = new QMimeData;
        data->setData(u"text/plain;charset=utf-8"_s, text.toUtf8());
        data->setData(u"text/plain"_s, text.toUtf8());
        QGuiApplication::clipboard()->setMimeData(data);
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    } else if (way == u"drop") {
        QMimeData data;
        data.setText(text);
        const QPoint end = memo->cursorRect().center();
        QDragEnterEvent enter(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(memo->viewport(), &enter);
        QDropEvent drop(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(memo->viewport(), &drop);
    } else {
        MemoForm::typeAtEnd(memo, text);
    }
}

// memo.txt "old", a text entered at its end, a tick: the file, the text the next start shows,
// and whether a refused character beeped.
void TestMemoEntry::enteredTextSavedAndReloaded_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<bool>("beeped");

    const QByteArray old("old");
    // Over 8 192 characters: held in pieces, which take a paste their own way.
    const QByteArray longLine = QByteArray("0123456789").repeated(1000);
    for (const QString &way : {u"paste"_s, u"paste UTF-8"_s, u"drop"_s, u"ime"_s}) {
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", qPrintable(way), name);
        };
        row("zero byte left out, the rest kept")
            << old << way << u"a\0b"_s << QByteArray("oldab") << true;
        row("U+FDD0 refused, not a line break")
            << old << way << u"a\uFDD0b"_s << QByteArray("oldab") << true;
        row("U+FDD1 refused") << old << way << u"\uFDD1b"_s << QByteArray("oldb") << true;
        row("U+FEFF kept") << old << way << u"a\uFEFFb"_s << QByteArray("olda\xEF\xBB\xBF" "b")
                           << false;
        row("a leading U+FEFF kept") << old << way << u"\uFEFFb"_s
                                     << QByteArray("old\xEF\xBB\xBF" "b") << false;
        row("U+FFFC kept") << old << way << u"a\uFFFCb"_s << QByteArray("olda\xEF\xBF\xBC" "b")
                           << false;
        row("U+2028 a line break") << old << way << u"a\u2028b"_s << QByteArray("olda\r\nb")
                                   << false;
        row("U+2029 a line break") << old << way << u"a\u2029b"_s << QByteArray("olda\r\nb")
                                   << false;
        row("zero byte in a long line")
            << longLine << way << u"a\0b"_s << longLine + "ab" << true;
        row("U+FDD0 in a long line")
            << longLine << way << u"a\uFDD0b"_s << longLine + "ab" << true;
    }
}

void TestMemoEntry::enteredTextSavedAndReloaded()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, way);
    QFETCH(QString, entered);
    QFETCH(QByteArray, saved);
    QFETCH(bool, beeped);

    writeBytes(memoPath(), file);
    createForm();
    enter(way, entered);
    QCOMPARE(m_beeps > 0, beeped);
    QVERIFY(tick(*m_form));
    QCOMPARE(readBytes(memoPath()), saved);
    const QString shown = MemoText(m_form->Memo);

    m_form.reset();
    QCOMPARE(readBytes(memoPath()), saved);
    createForm();
    QCOMPARE(MemoText(m_form->Memo), shown);
    QVERIFY(!shown.contains(QChar(0)));
}

// A UTF-8 memo.txt from another program may hold U+FDD0: the memo shows the text without it
// rather than a line break in its place, and says nothing (nobody typed it).
void TestMemoEntry::loadedFileLeavesOutWhatQtWouldBreak()
{
    const QByteArray file = u"漢字\uFDD0x\uFEFF\r\n"_s.toUtf8();
    writeBytes(memoPath(), file);
    createForm();
    QCOMPARE(MemoText(m_form->Memo), u"漢字x\uFEFF\n"_s);
    QCOMPARE(m_beeps, 0);
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    HomeSandbox::enter();
    TestMemoEntry test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_memoentry.moc"
