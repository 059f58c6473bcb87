// The memo's text on a real memo window (offscreen): the start-up load, the autosave ticks
// with their backup, the exit save, and every failure on the way.
//
// The window keeps its files in the program's folder, which this test moves into a fresh
// temporary folder (HomeSandbox); each case starts from an empty folder. A tick is
// delivered as the event loop delivers it: a timer event for the running timer, sent through
// the application object, which reports what the tick throws.
#include "../support/errorreports.h"
#include "../support/homesandbox.h"
#include "../support/memoform.h"
#include "../support/ordinaryuser.h"
#include "../support/scratchfiles.h"

#include "application.h"
#include "main.h"
#include "memogenerations.h"
#include "memopieces.h"
#include "textreadout.h"
#include "timer.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// The default memo text as memo.txt holds it.
const QByteArray DefaultMemoCp932 =
    "======================\r\n"
    "      Velmora\r\n"
    "======================\r\n"
    "\x81\xa1\x83g\x83\x8c\x83" "C\x83" "A\x83" "C\x83R\x83\x93\x91\x80\x8d\xec\r\n"
    "\x81@\x8d\xb6\x83N\x83\x8a\x83" "b\x83N\x81" "F\x83\x81\x83\x82\x92\xa0\x95\\\x8e\xa6\r\n"
    "\x81@\x89" "E\x83N\x83\x8a\x83" "b\x83N\x81" "F\x83\x81\x83j\x83\x85\x81[\r\n"
    "\r\n"
    "2007/09/29 Brisvane\r\n";

using MemoForm::keyClicksAtEnd;
using MemoForm::tick;
using ScratchFiles::readBytes;
using ScratchFiles::setReadOnly;
using ScratchFiles::writeBytes;

} // namespace

class TestMemoPersistence : public QObject, protected MemoFormFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartShowsAndKeepsDefaultText();
    void ticksAndExitSave_data();
    void ticksAndExitSave();
    void intervalZeroSavesAtExitOnly();
    void failedTickSaveIsReportedAndRetried();
    void typingGoesOnWhileTheAutosaveRuns();
    void largeMemoIsReadOutBetweenKeys();
    void keysInALongLineAreSavedExactly();
    void folderNamedMemoTxt();
    void failedExitSaveStillShutsDown_data();
    void failedExitSaveStillShutsDown();
    void exitOfAnUneditedMemoWritesNothing();
    void unreadableMemoIsNeverWritten();
    void failedSettingsWriteStillLoadsTheMemo();
};

void TestMemoPersistence::initTestCase()
{
    TApplication::Title = u"Zendory"_s;
}

void TestMemoPersistence::init()
{
    beginCase();
}

void TestMemoPersistence::cleanup()
{
    endCase();
}

// No memo file: the default text is shown, and nothing is written until the exit save, which
// creates memo.txt and no backup.
void TestMemoPersistence::firstStartShowsAndKeepsDefaultText()
{
    ErrorReports reports;
    createForm();
    QCOMPARE(m_form->Memo->toPlainText(),
             u"======================\n      Velmora\n======================\n■トレイアイコン操作\n"
             "　左クリック：メモ帳表示\n　右クリック：メニュー\n\n2007/09/29 Brisvane\n"_s);
    QCOMPARE(LastSavedText.Text(), m_form->Memo->toPlainText());

    QVERIFY(tick(*m_form));
    QVERIFY(!QFileInfo::exists(memoPath()));

    m_form.reset();
    QCOMPARE(readBytes(memoPath()), DefaultMemoCp932);
    QVERIFY(!QFileInfo::exists(backupPath()));
    QCOMPARE(reports.seen, QStringList());
}

// From a memo file (or none), a list of steps; then memo.txt and backup.txt (null: no file).
// Steps: "type:" Latin text at the end, "ime:" a commit string at the end, "replace:" the
// whole text, "undo", "tick", "exit".
void TestMemoPersistence::ticksAndExitSave_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("memo");
    QTest::addColumn<QByteArray>("backup");

    const QByteArray old("old\r\n");
    const QByteArray none;

    QTest::newRow("no change: no write, no backup")
        << old << QStringList{u"tick"_s, u"tick"_s} << old << none;
    QTest::newRow("change: backup is the previous file")
        << old << QStringList{u"type:x"_s, u"tick"_s} << QByteArray("old\r\nx") << old;
    QTest::newRow("two ticks: backup holds the first save")
        << old << QStringList{u"type:1"_s, u"tick"_s, u"type:2"_s, u"tick"_s}
        << QByteArray("old\r\n12") << QByteArray("old\r\n1");
    QTest::newRow("undone change: nothing written")
        << old << QStringList{u"type:x"_s, u"undo"_s, u"tick"_s} << old << none;
    QTest::newRow("letter case is a change")
        << QByteArray("abc") << QStringList{u"replace:ABC"_s, u"tick"_s} << QByteArray("ABC")
        << QByteArray("abc");
    QTest::newRow("full width to half width is a change")
        << QByteArray("\x82\x60") << QStringList{u"replace:A"_s, u"tick"_s} << QByteArray("A")
        << QByteArray("\x82\x60");
    QTest::newRow("hiragana to katakana is a change")
        << QByteArray("\x82\xa0") << QStringList{u"replace:ア"_s, u"tick"_s}
        << QByteArray("\x83\x41") << QByteArray("\x82\xa0");
    QTest::newRow("Japanese typed, saved as CP932")
        << QByteArray("") << QStringList{u"ime:漢字"_s, u"tick"_s} << QByteArray("\x8a\xbf\x8e\x9a")
        << QByteArray("");
    QTest::newRow("text outside CP932 saved as UTF-8")
        << old << QStringList{u"ime:한글"_s, u"tick"_s} << u"old\r\n한글"_s.toUtf8() << old;
    QTest::newRow("emptied memo saved as zero bytes")
        << old << QStringList{u"replace:"_s, u"tick"_s} << QByteArray("") << old;
    QTest::newRow("no file yet: the first save makes no backup")
        << none << QStringList{u"type:x"_s, u"tick"_s} << DefaultMemoCp932 + "x" << none;

    QTest::newRow("exit without change: saved anyway, backup is the old file")
        << old << QStringList{u"exit"_s} << old << old;
    QTest::newRow("exit right after an autosave: backup equals memo")
        << old << QStringList{u"type:x"_s, u"tick"_s, u"exit"_s} << QByteArray("old\r\nx")
        << QByteArray("old\r\nx");
    QTest::newRow("change after the last tick saved at exit")
        << old << QStringList{u"type:x"_s, u"tick"_s, u"type:y"_s, u"exit"_s}
        << QByteArray("old\r\nxy") << QByteArray("old\r\nx");
    QTest::newRow("LF and CR breaks written as CR LF at exit")
        << QByteArray("a\nb\rc") << QStringList{u"exit"_s} << QByteArray("a\r\nb\r\nc")
        << QByteArray("a\nb\rc");
    QTest::newRow("zero byte: the rest is gone after the save")
        << QByteArray("ab\0cd", 5) << QStringList{u"exit"_s} << QByteArray("ab")
        << QByteArray("ab\0cd", 5);
    // Characters with two CP932 codes (NEC and IBM rows): unchanged, the file keeps its own.
    QTest::newRow("unchanged CP932 duplicates kept byte for byte")
        << QByteArray("\x87\x90\xed\x40\xfa\x4a\x81\xe0\r\n") << QStringList{u"tick"_s, u"exit"_s}
        << QByteArray("\x87\x90\xed\x40\xfa\x4a\x81\xe0\r\n")
        << QByteArray("\x87\x90\xed\x40\xfa\x4a\x81\xe0\r\n");
    QTest::newRow("unchanged UTF-8 file stays UTF-8")
        << u"漢字\r\n"_s.toUtf8() << QStringList{u"type:x"_s, u"undo"_s, u"tick"_s, u"exit"_s}
        << u"漢字\r\n"_s.toUtf8() << u"漢字\r\n"_s.toUtf8();
    // Bytes CP932 cannot decode, and second codes of characters that have two (NEC row 13,
    // NEC-selected IBM extensions), through the editor and an edit elsewhere: the file changes
    // only where the user typed, and stays CP932.
    QByteArray everyHighByte;
    for (int b = 0x80; b <= 0xFF; ++b)
        everyHighByte += char(b) + QByteArray("\r\n");
    QTest::newRow("every high byte alone on a line, typed after")
        << everyHighByte << QStringList{u"type:x"_s, u"tick"_s} << everyHighByte + "x"
        << everyHighByte;
    const QByteArray odd("\x80\xa0\xfd\xfe\xff\x85\x40\xed\x40\x87\x97\r\nend");
    QTest::newRow("undecodable bytes and second codes kept through an edit")
        << odd << QStringList{u"type:x"_s, u"tick"_s, u"ime:漢"_s, u"exit"_s}
        << odd + "x\x8a\xbf" << odd + "x";
    QTest::newRow("no-break space kept")
        << u"a\u00a0b"_s.toUtf8() << QStringList{u"type:c"_s, u"tick"_s}
        << u"a\u00a0bc"_s.toUtf8() << u"a\u00a0b"_s.toUtf8();
}

void TestMemoPersistence::ticksAndExitSave()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, memo);
    QFETCH(QByteArray, backup);

    if (!file.isNull())
        writeBytes(memoPath(), file);
    ErrorReports reports;
    createForm();
    QPlainTextEdit *edit = m_form->Memo;

    for (const QString &step : steps) {
        const QString argument = step.section(u':', 1);
        if (step.startsWith(u"type:"_s)) {
            keyClicksAtEnd(edit, argument);
        } else if (step.startsWith(u"ime:"_s)) {
            // Japanese arrives as an input method's commit string.
            MemoForm::typeAtEnd(edit, argument);
        } else if (step.startsWith(u"replace:"_s)) {
            QTextCursor cursor(edit->document());
            cursor.select(QTextCursor::Document);
            cursor.insertText(argument);
        } else if (step == u"undo") {
            QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        } else if (step == u"tick") {
            QVERIFY(tick(*m_form));
            // The snapshot is the memo's text (toPlainText() would turn a no-break space
            // into a space).
            QCOMPARE(LastSavedText.Text(),
                     edit->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n'));
        } else if (step == u"exit") {
            m_form.reset();
        } else {
            QFAIL(qPrintable(u"unknown step "_s + step));
        }
    }

    QCOMPARE(readBytes(memoPath()), memo);
    QCOMPARE(QFileInfo::exists(memoPath()), !memo.isNull());
    QCOMPARE(readBytes(backupPath()), backup);
    QCOMPARE(QFileInfo::exists(backupPath()), !backup.isNull());
    QCOMPARE(reports.seen, QStringList());
}

void TestMemoPersistence::intervalZeroSavesAtExitOnly()
{
    writeBytes(HomeSandbox::path(u"setting.ini"_s), "[SAVE]\r\nInterval=0\r\n");
    writeBytes(memoPath(), "old");
    createForm();
    keyClicksAtEnd(m_form->Memo, u"x"_s);
    QVERIFY(!tick(*m_form));
    QCOMPARE(readBytes(memoPath()), QByteArray("old"));

    m_form.reset();
    QCOMPARE(readBytes(memoPath()), QByteArray("oldx"));
    QCOMPARE(readBytes(backupPath()), QByteArray("old"));
}

// A refused save is reported at every tick and leaves the snapshot, so the text is saved as
// soon as the file can be written again.
void TestMemoPersistence::failedTickSaveIsReportedAndRetried()
{
    writeBytes(memoPath(), "old");
    setReadOnly(memoPath(), true);
    ErrorReports reports;
    createForm();
    keyClicksAtEnd(m_form->Memo, u"x"_s);

    const QString report =
        u"Zendory: ファイル "_s + reportedMemoPath() + u" を作成できません. | is read-only"_s;
    QVERIFY(tick(*m_form));
    QCOMPARE(reports.seen, QStringList{report});
    QCOMPARE(LastSavedText.Text(), u"old"_s);
    QVERIFY(tick(*m_form));
    QCOMPARE(reports.seen, QStringList(2, report));
    QCOMPARE(readBytes(memoPath()), QByteArray("old"));

    setReadOnly(memoPath(), false);
    QVERIFY(tick(*m_form));
    QCOMPARE(reports.seen.size(), 2);
    QCOMPARE(readBytes(memoPath()), QByteArray("oldx"));
    QCOMPARE(readBytes(backupPath()), QByteArray("old"));
    QCOMPARE(LastSavedText.Text(), u"oldx"_s);
}

// The autosave runs beside the memo: typing goes on while it is in flight, a tick may come
// before it lands, and the exit save waits for it, so memo.txt ends with every character and
// backup.txt with the autosave's text, in that order.
void TestMemoPersistence::typingGoesOnWhileTheAutosaveRuns()
{
    writeBytes(memoPath(), "old");
    createForm();
    keyClicksAtEnd(m_form->Memo, u"a"_s);
    QVERIFY(tick(*m_form, MemoForm::SaveLands::InItsOwnTime));
    keyClicksAtEnd(m_form->Memo, u"b"_s);
    QVERIFY(tick(*m_form, MemoForm::SaveLands::InItsOwnTime));
    keyClicksAtEnd(m_form->Memo, u"c"_s);

    m_form.reset();
    QCOMPARE(readBytes(memoPath()), QByteArray("oldabc"));
    QCOMPARE(readBytes(backupPath()), QByteArray("oldab"));
    QCOMPARE(LastSavedText.Text(), u"oldab"_s);
}

// A memo too long to be read out at once is read out over several turns of the event loop; keys typed in between, before and after the place reached, are in the text saved.
void TestMemoPersistence::largeMemoIsReadOutBetweenKeys()
{
    QByteArray memo;
    // In the memo each line ends in one character, not two.
    for (int line = 0; memo.size() - line <= TextReadout::AtOnceChars + 100000; ++line)
        memo += "line " + QByteArray::number(line) + " of a long memo\r\n";
    writeBytes(memoPath(), memo);
    createForm();
    QTextCursor cursor(m_form->Memo->document());
    // A change of more than a step's characters has the document read whole.
    const QString pasted(TextReadout::StepChars + 1, u'x');
    cursor.insertText(u"A"_s + pasted);
    // The first step is read at the tick; the rest waits for the event loop.
    QVERIFY(tick(*m_form, MemoForm::SaveLands::InItsOwnTime));
    cursor.setPosition(1);
    cursor.insertText(u"B"_s);
    keyClicksAtEnd(m_form->Memo, u"Z"_s);

    const QByteArray expected = "AB" + pasted.toLatin1() + memo + "Z";
    QTRY_COMPARE(readBytes(memoPath()), expected);
    QCOMPARE(readBytes(backupPath()), memo);
}

// A long line is held in pieces: keys at a piece's edge change the saved text as anywhere.
void TestMemoPersistence::keysInALongLineAreSavedExactly()
{
    const QByteArray words = QByteArray("word ").repeated(2000);
    const QByteArray memo = "first\r\n" + words + "\r\nlast";
    writeBytes(memoPath(), memo);
    createForm();
    const std::vector<int> breaks = MemoPieces::SoftBreaks(m_form->Memo->document());
    QVERIFY(!breaks.empty());
    // At the start of the line's second piece: one character of the line before the caret
    // deleted, the line broken there, a letter typed.
    QTextCursor caret = m_form->Memo->textCursor();
    caret.setPosition(breaks.front() + 1);
    m_form->Memo->setTextCursor(caret);
    QTest::keyClick(m_form->Memo, Qt::Key_Backspace);
    QTest::keyClick(m_form->Memo, Qt::Key_Return);
    QTest::keyClick(m_form->Memo, Qt::Key_A);
    QVERIFY(tick(*m_form));

    // The character deleted is the one before the piece's separator: its offset in the memo's
    // text, one more in the file for the CR of the first line's break.
    const qsizetype deleted = breaks.front() - 1 + 1;
    QByteArray expected = memo;
    expected.replace(deleted, 1, "\r\na");
    QCOMPARE(readBytes(memoPath()), expected);
    m_form.reset();
    QCOMPARE(readBytes(memoPath()), expected);
}

// A folder of that name is no memo file: the default text, no report until a save.
void TestMemoPersistence::folderNamedMemoTxt()
{
    QVERIFY(QDir(HomeSandbox::folder()).mkdir(u"memo.txt"_s));
    ErrorReports reports;
    createForm();
    QVERIFY(m_form->Memo->toPlainText().startsWith(u"======================\n      Velmora"_s));
    QCOMPARE(reports.seen, QStringList());

    keyClicksAtEnd(m_form->Memo, u"x"_s);
    QVERIFY(tick(*m_form));
    m_form.reset();
    const QString report =
        u"Zendory: ファイル "_s + reportedMemoPath() + u" を作成できません. | is a folder"_s;
    // The tick's report, then the exit save's, which also says where the text was kept.
    QCOMPARE(reports.seen.size(), 2);
    QCOMPARE(reports.seen[0], report);
    QVERIFY2(reports.seen[1].startsWith(report + u"\n保存できなかったメモの内容を"_s),
             qPrintable(reports.seen[1]));
    QVERIFY(QFileInfo(memoPath()).isDir());
    QVERIFY(!QFileInfo::exists(backupPath()));
}

// The exit save's failure is reported, and the rest of the shutdown runs all the same.
void TestMemoPersistence::failedExitSaveStillShutsDown_data()
{
    QTest::addColumn<bool>("autosaveInFlight");
    QTest::newRow("the exit save alone") << false;
    // Its failure is the exit save's to tell: one box, not two.
    QTest::newRow("an autosave still in flight") << true;
}

void TestMemoPersistence::failedExitSaveStillShutsDown()
{
    QFETCH(bool, autosaveInFlight);
    writeBytes(memoPath(), "old");
    setReadOnly(memoPath(), true);
    createForm();
    const QDir kept(MemoGenerations::Dir(HomeDir));
    QVERIFY(QDir(kept).removeRecursively());
    keyClicksAtEnd(m_form->Memo, u"x"_s);
    QVERIFY(IniFile);
    if (autosaveInFlight)
        QVERIFY(tick(*m_form, MemoForm::SaveLands::InItsOwnTime));

    ErrorReports reports;
    m_form.reset();
    // What was typed is kept on this machine, and the report says where.
    const QStringList unsaved = kept.entryList({u"unsaved-*.txt"_s}, QDir::Files);
    QCOMPARE(unsaved.size(), 1);
    QCOMPARE(readBytes(kept.filePath(unsaved.first())), QByteArray("oldx"));
    QCOMPARE(reports.seen, QStringList{u"Zendory: ファイル "_s + reportedMemoPath()
                                         + u" を作成できません. | is read-only\n"_s
                                         + u"保存できなかったメモの内容を次のファイルに残しました:\n"_s
                                         + kept.filePath(unsaved.first())});
    QCOMPARE(readBytes(memoPath()), QByteArray("old"));
    QVERIFY(!IniFile);
    QVERIFY(!MainForm);
}

// Without an edit memo.txt holds the text already: the exit leaves it as it is, a read-only
// one too, and there is nothing to report or to keep.
void TestMemoPersistence::exitOfAnUneditedMemoWritesNothing()
{
    writeBytes(memoPath(), "old");
    setReadOnly(memoPath(), true);
    const QDateTime written = QFileInfo(memoPath()).lastModified();
    createForm();
    const QDir kept(MemoGenerations::Dir(HomeDir));
    QVERIFY(QDir(kept).removeRecursively());

    ErrorReports reports;
    m_form.reset();
    QCOMPARE(reports.seen, QStringList());
    QCOMPARE(readBytes(memoPath()), QByteArray("old"));
    QCOMPARE(QFileInfo(memoPath()).lastModified(), written);
    QVERIFY(kept.entryList({u"unsaved-*.txt"_s}, QDir::Files).isEmpty());
}

// A memo file that cannot be read is reported; then neither a tick nor the exit save may
// write memo.txt (nor its backup) with the default text that the memo shows instead.
void TestMemoPersistence::unreadableMemoIsNeverWritten()
{
    const QString home = HomeSandbox::folder();
    QVERIFY(QFile::setPermissions(home, QFile::Permissions(0x7777)));
    writeBytes(memoPath(), "precious");
    // Writable, not readable, for anyone but root.
    QVERIFY(QFile::setPermissions(memoPath(), QFile::WriteOwner));

    ErrorReports reports;
    {
        AsOrdinaryUser ordinary;
        if (!ordinary.works())
            QSKIP("cannot give up root's permission overrides here");
        createForm();
    }
    QCOMPARE(reports.seen,
             QStringList{u"Zendory: ファイル "_s + reportedMemoPath() + u" は開けません. | "_s
                         + QCoreApplication::translate("QIODevice", "Permission denied")});
    QVERIFY(m_form->Memo->toPlainText().startsWith(u"======================\n      Velmora"_s));
    QCOMPARE(LastSavedText.Text(), QString());
    QVERIFY(!tick(*m_form));

    // Back as root, the program itself is all that keeps the file.
    keyClicksAtEnd(m_form->Memo, u"x"_s);
    m_form.reset();
    QCOMPARE(reports.seen.size(), 1);
    QCOMPARE(readBytes(memoPath()), QByteArray("precious"));
    QVERIFY(!QFileInfo::exists(backupPath()));
}

// The settings step before the load fails (a read-only settings file); the memo is still
// loaded and kept.
void TestMemoPersistence::failedSettingsWriteStillLoadsTheMemo()
{
    writeBytes(HomeSandbox::path(u"setting.ini"_s), "[SAVE]\r\nInterval=5\r\n");
    setReadOnly(HomeSandbox::path(u"setting.ini"_s), true);
    writeBytes(memoPath(), "old");
    ErrorReports reports;
    createForm();
    QCOMPARE(reports.seen.size(), 1);
    QCOMPARE(m_form->Memo->toPlainText(), u"old"_s);

    keyClicksAtEnd(m_form->Memo, u"x"_s);
    QVERIFY(tick(*m_form));
    QCOMPARE(readBytes(memoPath()), QByteArray("oldx"));
    QCOMPARE(reports.seen.size(), 1);
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    HomeSandbox::enter();
    TestMemoPersistence test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_memopersistence.moc"
