// Speed of the memo's text persistence on a real memo window (offscreen), for memos of 1 MB
// and 10 MB (and 100 MB with --huge): the start-up load, a tick with no change, a tick after
// an undone edit, a tick with a change (what it costs the GUI thread, and until the save
// landed), a keystroke, and a keystroke while a save runs; a keystroke in a memo of one 2 MB
// paragraph; and the settings dialog's font list. Each time stands beside a floor that does
// the same work, measured in the same run on the same bytes, and is printed as a ratio to it:
// the median of at least 7 runs, with the least and the most.
#include "../tests/support/homesandbox.h"

#include "ansitext.h"
#include "editordocument.h"
#include "application.h"
#include "filecopy.h"
#include "fontlist.h"
#include "hardlink.h"
#include "main.h"
#include "memofile.h"
#include "memopieces.h"
#include "timer.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The fewest runs of a row.
constexpr int Runs = 7;

// Times of a row's runs, in milliseconds.
struct Times
{
    double median = 0;
    double min = 0;
    double max = 0;
};

Times timesOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

// The times of `runs` runs of `operation`. `prepare` runs untimed before each.
Times timeRuns(int runs, const std::function<void()> &operation,
               const std::function<void()> &prepare = {})
{
    std::vector<double> times;
    for (int i = 0; i < std::max(runs, Runs); ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        operation();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return timesOf(std::move(times));
}

// A CP932 memo of about `size` bytes: lines of kanji, kana and ASCII, CR LF between them.
QByteArray makeMemo(qsizetype size)
{
    QByteArray memo;
    memo.reserve(size + 200);
    for (int line = 1; memo.size() < size; ++line) {
        memo += AnsiText::encode(u"%1 会議メモ：次回の打ち合わせは金曜日の午後三時から。"
                                 "ｶﾀｶﾅ and ASCII text, item %2\r\n"_s.arg(line, 6).arg(line % 97));
    }
    return memo;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The least a safe save costs: write the bytes to a new file, sync it, rename it over.
void writeSyncRename(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".floor";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size()
        || ::fsync(fd) != 0 || ::close(fd) != 0
        || ::rename(temporary.constData(), target.constData()) != 0)
        qFatal("the floor write failed");
}

// The same, and the folder synced after the rename, without which a power cut can take the new
// name back: the least a save costs that survives one.
void writeSyncRenameSyncFolder(const QString &path, const QByteArray &bytes)
{
    writeSyncRename(path, bytes);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0 || ::close(fd) != 0)
        qFatal("the floor's folder sync failed");
}

// One tick of the memo's timer, delivered as the event loop delivers it.
void tick(TMainForm &form)
{
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(form.Timer);
    if (timers.isEmpty())
        qFatal("the autosave timer is not running");
    QTimerEvent event(timers.first().timerId);
    QCoreApplication::sendEvent(form.Timer, &event);
}

void typeKey(QPlainTextEdit *memo)
{
    QTest::keyClick(memo, Qt::Key_A);
    // Lay out and paint, as the screen would show the key.
    memo->viewport()->repaint();
}

// A row: the median, least and most of its runs beside its floor's, and the ratio of the
// medians.
void printRow(const char *what, const Times &ms, const char *floorName, const Times &floorMs,
              const char *goal = "")
{
    std::printf("  %-26s %9.3f ms [%9.3f %9.3f]   %-28s %9.3f ms [%9.3f %9.3f]   %7.2fx %s\n",
                what, ms.median, ms.min, ms.max, floorName, floorMs.median, floorMs.min,
                floorMs.max, ms.median / floorMs.median, goal);
}

// The least that shows a memo file in Qt's own editor: read, decoded as the memo decodes it,
// set into a plain-text editor of the memo's size and font.
void qtEditorLoad(QPlainTextEdit &editor, const QString &path)
{
    editor.setPlainText(MemoFile::fromBytes(readFile(path)).text);
}

void benchSize(qsizetype size)
{
    HomeSandbox::clear();
    const QString memoPath = HomeSandbox::path(u"memo.txt"_s);
    // Ticks are sent by hand; the real ones must not come in between.
    writeFile(HomeSandbox::path(u"setting.ini"_s), "[SAVE]\r\nInterval=3600\r\n");
    const QByteArray memo = makeMemo(size);
    writeFile(memoPath, memo);
    std::printf("memo of %.1f MB (%lld bytes)\n", double(memo.size()) / (1 << 20),
                static_cast<long long>(memo.size()));

    // Start-up: the whole creation handler, and the memo file's read and decoding alone,
    // beside Qt's plain-text editor loading the same file.
    std::unique_ptr<TMainForm> form;
    const Times startUp = timeRuns(Runs, [&] { form = std::make_unique<TMainForm>(); },
                                   [&] { form.reset(); writeFile(memoPath, memo); });
    const Times load = timeRuns(Runs, [&] { MemoFile::load(memoPath); });
    std::unique_ptr<QPlainTextEdit> qtEditor;
    const Times qtLoad = timeRuns(Runs, [&] { qtEditorLoad(*qtEditor, memoPath); }, [&] {
        qtEditor = std::make_unique<QPlainTextEdit>();
        qtEditor->setFont(form->Memo->font());
        qtEditor->resize(800, 800);
    });
    qtEditor.reset();
    printRow("start-up (FormCreate)", startUp, "Qt editor loads the file", qtLoad);
    printRow("memo file load", load, "Qt editor loads the file", qtLoad);

    form->resize(800, 800);
    form->Memo->setGeometry(form->rect());
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qFatal("the memo window was not shown");
    QPlainTextEdit *edit = form->Memo;

    // No change: the text as it is stored, compared with a copy of itself.
    const QString stored = LastSavedText.Text();
    const QString copy(stored.constData(), stored.size());
    volatile int sink = 0;
    const Times memcmpFloor = timeRuns(21, [&] {
        sink = std::memcmp(stored.constData(), copy.constData(), size_t(stored.size()) * 2);
    });
    const Times unchanged = timeRuns(21, [&] { tick(*form); });
    printRow("tick, no change", unchanged, "memcmp of the text", memcmpFloor, "(goal <= 3x)");

    // An edit that was undone: known to be the saved text, nothing saved. Timed to its end:
    // the tick, any steps of a read-out after it, and the saving thread's answer.
    const Times undone = timeRuns(Runs, [&] {
        tick(*form);
        while (form->IsReadingOut())
            QCoreApplication::processEvents();
        form->WaitForSaves();
    }, [&] {
        form->WaitForSaves();
        edit->moveCursor(QTextCursor::End);
        QTest::keyClick(edit, Qt::Key_X);
        edit->undo();
    });
    printRow("tick, undone edit, to end", undone, "memcmp of the text", memcmpFloor);

    // A change: the tick on the GUI thread reads the text out, compares it and hands it to the
    // saving thread; the save itself runs there. Each run starts with the saving thread idle,
    // as a tick finds it after the seconds between two (the work it does after a save has
    // landed is timed on its own below).
    const QString floorPath = HomeSandbox::path(u"floor.txt"_s);
    const Times writeFloor = timeRuns(Runs, [&] { writeSyncRename(floorPath, memo); });
    const auto changeText = [&] {
        form->WaitForQuietSaver();
        QTextCursor cursor(edit->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(u"x"_s);
    };
    // The GUI thread's share: the tick and the steps of the text's read-out after it, each a
    // turn of the event loop; the longest of those is how long a key may wait.
    // The longest step of each run.
    std::vector<double> longestSteps;
    const auto timed = [&](const std::function<void()> &step) {
        QElapsedTimer timer;
        timer.start();
        step();
        longestSteps.back() = std::max(longestSteps.back(), double(timer.nsecsElapsed()) / 1e6);
    };
    const Times changed = timeRuns(Runs, [&] {
        longestSteps.push_back(0);
        timed([&] { tick(*form); });
        while (form->IsReadingOut())
            timed([] { QCoreApplication::processEvents(); });
    }, changeText);
    printRow("tick, change (GUI)", changed, "write+fsync+rename", writeFloor, "(goal <= 0.3x)");
    printRow("- longest step of it", timesOf(longestSteps), "write+fsync+rename", writeFloor);
    std::vector<double> afterLanding;
    const Times landed = timeRuns(Runs, [&] {
        tick(*form);
        while (form->IsReadingOut())
            QCoreApplication::processEvents();
        form->WaitForSaves();
    }, [&] {
        // The work the run before left on the saving thread once its save had landed.
        QElapsedTimer timer;
        timer.start();
        form->WaitForQuietSaver();
        afterLanding.push_back(double(timer.nsecsElapsed()) / 1e6);
        changeText();
    });
    printRow("tick, change, landed", landed, "write+fsync+rename", writeFloor, "(goal <= 1.5x)");
    const Times durableFloor = timeRuns(Runs, [&] { writeSyncRenameSyncFolder(floorPath, memo); });
    printRow("- landed, beside a save", landed, "the same, folder synced too", durableFloor);
    // The first run's wait had no save before it.
    afterLanding.erase(afterLanding.begin());
    printRow("- saver after landing", timesOf(afterLanding),
             "write+fsync+rename", writeFloor);
    // Where the changed tick's time goes: the same steps, one by one, on the same text; the
    // first two on the GUI thread, the others on the saving thread, each as the tick does it.
    form->WaitForSaves();
    const QString text = LastSavedText.Text();
    const QString other = text + u'x';
    QByteArray bytes;
    // The read-out after a key: the span it touched, spliced into the text read before, by an
    // editor of the memo's own kind holding the same text.
    QPlainTextEdit readEditor;
    TEditorDocument readDocument(&readEditor);
    readDocument.Load(text);
    readEditor.moveCursor(QTextCursor::End);
    printRow("- GUI: text read out", timeRuns(Runs, [&] {
                 readDocument.ReadOut([](const QString &) {});
             }, [&] { readEditor.textCursor().insertText(u"x"_s); }),
             "write+fsync+rename", writeFloor);
    printRow("- GUI: compare", timeRuns(Runs, [&] { sink = text == other; }),
             "write+fsync+rename", writeFloor);
    // memo.txt's bytes read into a buffer written again (as the saving thread's are), and the
    // new text's bytes made over them, the old file's kept around the change.
    QByteArray encoded;
    printRow("- saver: read, encoding", timeRuns(Runs, [&] {
                 QFile file(memoPath);
                 if (!file.open(QIODevice::ReadOnly))
                     return;
                 encoded.resize(file.size());
                 file.read(encoded.data(), encoded.size());
                 MemoFile::toBytesOver(other, text, encoded);
             }), "write+fsync+rename", writeFloor);
    bytes = MemoFile::toBytes(text);
    // The backup's new name, which reaches the disk with the save's own sync of the folder.
    printRow("- saver: backup copy", timeRuns(Runs, [&] {
                 CopyFileA(memoPath, HomeSandbox::path(u"backup.txt"_s), false, HardLinkOver,
                           NameSync::WithTheSave);
             }), "write+fsync+rename", writeFloor);
    printRow("- saver: save", timeRuns(Runs, [&] { MemoFile::save(memoPath, bytes); }),
             "write+fsync+rename", writeFloor);

    // A keystroke at the end of the memo, beside one in a memo of a single screenful of the
    // same text, the same size and font: what the length of the memo adds.
    QPlainTextEdit screenful;
    screenful.setFont(edit->font());
    screenful.setLineWrapMode(edit->lineWrapMode());
    screenful.setGeometry(form->geometry());
    screenful.setPlainText(LastSavedText.Text().first(LastSavedText.Text().indexOf(u'\n', 8000)));
    screenful.show();
    if (!QTest::qWaitForWindowExposed(&screenful))
        qFatal("the comparison memo was not shown");
    screenful.moveCursor(QTextCursor::End);
    const Times screenfulKey = timeRuns(21, [&] { typeKey(&screenful); });
    edit->moveCursor(QTextCursor::End);
    form->WaitForSaves();
    const Times key = timeRuns(21, [&] { typeKey(edit); });
    printRow("keystroke", key, "keystroke, one screenful", screenfulKey);
    // Keys typed at once after a save of this memo was handed on: they meet its encoding and
    // writing on the saving thread.
    tick(*form);
    while (form->IsReadingOut())
        QCoreApplication::processEvents();
    const Times keyWhileSaveStarts = timeRuns(9, [&] { typeKey(edit); });
    form->WaitForSaves();
    printRow("keystroke, save starting", keyWhileSaveStarts, "keystroke, no save", key);
    // Keys a typist spreads over a save in flight, one each 40 ms until it has landed (on a
    // disk whose fsync takes a second when the bench runs with bench/slowfsync), beside as many
    // spread alike with no save: what the save costs the typist over its whole course.
    // A save that lands before the second key is followed by another, until there are keys
    // enough for a row.
    const auto spreadKeys = [&](bool whileSaving) {
        std::vector<double> times;
        int saves = 0;
        while (times.size() < size_t(Runs)) {
            if (whileSaving) {
                ++saves;
                tick(*form);
                while (form->IsReadingOut())
                    QCoreApplication::processEvents();
            }
            do {
                QTest::qWait(40);
                QElapsedTimer timer;
                timer.start();
                typeKey(edit);
                times.push_back(double(timer.nsecsElapsed()) / 1e6);
            } while (times.size() < 25 && (!whileSaving || form->IsSaving()));
            form->WaitForSaves();
        }
        return std::pair(timesOf(times), std::to_string(times.size()) + " keys, "
                                             + std::to_string(saves) + " saves");
    };
    const auto [keySpreadWhileSaving, keysWhileSaving] = spreadKeys(true);
    const Times keySpread = spreadKeys(false).first;
    const std::string goal = "(goal <= 1.2x; " + keysWhileSaving + ")";
    printRow("keystroke, save running", keySpreadWhileSaving, "keystroke, no save", keySpread,
             goal.c_str());

    form.reset();
    std::fflush(stdout);
    (void)sink;
}

// A keystroke at the end of a memo that is one paragraph of 2 MB of short words (no line
// break, and no run too long to wrap at word boundaries), beside one in a screenful of the
// same words.
void benchLongParagraph()
{
    HomeSandbox::clear();
    writeFile(HomeSandbox::path(u"setting.ini"_s), "[SAVE]\r\nInterval=3600\r\n");
    QByteArray paragraph;
    while (paragraph.size() < (2 << 20))
        paragraph += "memo of short words, one paragraph ";
    const QString memoPath = HomeSandbox::path(u"memo.txt"_s);
    writeFile(memoPath, paragraph);
    std::printf("one paragraph of %.1f MB\n", double(paragraph.size()) / (1 << 20));

    // Until the window shows the paragraph: its first lines laid out and painted; beside Qt's
    // editor loading and showing the same file.
    std::unique_ptr<TMainForm> shownForm;
    QFont font;
    const Times shown = timeRuns(Runs, [&] {
        shownForm = std::make_unique<TMainForm>();
        shownForm->resize(800, 800);
        shownForm->Memo->setGeometry(shownForm->rect());
        shownForm->show();
        if (!QTest::qWaitForWindowExposed(shownForm.get()))
            qFatal("the memo window was not shown");
        shownForm->repaint();
        font = shownForm->Memo->font();
    }, [&] { shownForm.reset(); writeFile(memoPath, paragraph); });
    shownForm.reset();
    std::unique_ptr<QPlainTextEdit> qtEditor;
    const Times qtShown = timeRuns(Runs, [&] {
        qtEditor = std::make_unique<QPlainTextEdit>();
        qtEditor->setFont(font);
        qtEditor->resize(800, 800);
        qtEditorLoad(*qtEditor, memoPath);
        qtEditor->show();
        if (!QTest::qWaitForWindowExposed(qtEditor.get()))
            qFatal("the Qt editor was not shown");
        qtEditor->repaint();
    }, [&] { qtEditor.reset(); });
    qtEditor.reset();
    printRow("start-up, shown", shown, "Qt editor loads, shows it", qtShown);

    TMainForm form;
    form.resize(800, 800);
    form.Memo->setGeometry(form.rect());
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        qFatal("the memo window was not shown");
    QPlainTextEdit screenful;
    screenful.setFont(form.Memo->font());
    screenful.setLineWrapMode(form.Memo->lineWrapMode());
    screenful.setGeometry(form.geometry());
    screenful.setPlainText(QString::fromLatin1(paragraph.first(8000)));
    screenful.show();
    if (!QTest::qWaitForWindowExposed(&screenful))
        qFatal("the comparison memo was not shown");
    screenful.moveCursor(QTextCursor::End);
    const Times screenfulKey = timeRuns(21, [&] { typeKey(&screenful); });
    form.Memo->moveCursor(QTextCursor::End);
    const Times key = timeRuns(21, [&] { typeKey(form.Memo); });
    printRow("keystroke", key, "keystroke, one screenful", screenfulKey, "(goal <= 2x)");

    // Moves across the edge of two of the paragraph's pieces (a word move there looks at the
    // line's joined text), beside the same moves in the middle of the screenful.
    const std::vector<int> edges = MemoPieces::SoftBreaks(form.Memo->document());
    if (edges.empty())
        qFatal("the paragraph is not in pieces");
    const auto placeAt = [](QPlainTextEdit *memo, int position) {
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(position);
        memo->setTextCursor(cursor);
        memo->viewport()->repaint();
    };
    const auto movePair = [](QPlainTextEdit *memo, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(memo, Qt::Key_Left, modifiers);
        QTest::keyClick(memo, Qt::Key_Right, modifiers);
        memo->viewport()->repaint();
    };
    for (const auto &[name, modifiers] :
         {std::pair("Left, Right at an edge", Qt::KeyboardModifiers()),
          std::pair("Ctrl+Left, Ctrl+Right", Qt::KeyboardModifiers(Qt::ControlModifier))}) {
        placeAt(&screenful, 4000);
        const Times floorMoves = timeRuns(21, [&] { movePair(&screenful, modifiers); });
        placeAt(form.Memo, edges.back() + 1);
        const Times moves = timeRuns(21, [&] { movePair(form.Memo, modifiers); });
        printRow(name, moves, "the same, one screenful", floorMoves, "(goal <= 2x)");
    }

    // Why the paragraph is held in pieces: a key in it held whole by Qt's editor, which lays
    // the whole paragraph out again at every key.
    QPlainTextEdit whole;
    whole.setFont(form.Memo->font());
    whole.setLineWrapMode(form.Memo->lineWrapMode());
    whole.setGeometry(form.geometry());
    whole.setPlainText(QString::fromLatin1(paragraph));
    whole.show();
    if (!QTest::qWaitForWindowExposed(&whole))
        qFatal("the whole paragraph's editor was not shown");
    whole.moveCursor(QTextCursor::End);
    whole.viewport()->repaint();
    printRow("keystroke, held whole", timeRuns(7, [&] { typeKey(&whole); }),
             "keystroke, one screenful", screenfulKey);
    std::fflush(stdout);
}

// The settings dialog's font list from a machine's font families (with fontconfig's foundry
// names among them), beside a sort of the same names without regard to case and a pass that
// drops the repeats: the least such a list costs.
void benchFontList(int families)
{
    QStringList names;
    for (int i = 0; i < families; ++i) {
        const QString family = u"Font Family %1"_s.arg((i * 7919) % families);
        names << (i % 3 == 0 ? family + u" [URW ]"_s : family);
    }
    std::printf("font list of %d families\n", families);
    const Times list = timeRuns(Runs, [&] { ScreenFontList(names); });
    const Times floor = timeRuns(Runs, [&] {
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    });
    printRow("font list", list, "sort and unique", floor);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    HomeSandbox::enter();
    TApplication::Title = u"Zendory"_s;
    // --huge: a 100 MB memo too (a minute more, and a gigabyte of memory). --paragraph: the
    // long paragraph's rows alone.
    const QStringList arguments = QCoreApplication::arguments();
    const bool huge = arguments.contains(u"--huge"_s);
    for (const qsizetype megabytes : {1, 10, 100}) {
        if (arguments.contains(u"--paragraph"_s))
            break;
        if (megabytes < 100 || huge)
            benchSize(megabytes << 20);
    }
    benchLongParagraph();
    for (const int families : {3000, 10000})
        benchFontList(families);
    return 0;
}
