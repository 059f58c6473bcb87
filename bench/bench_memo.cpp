// Speed of the memo's text persistence on a real memo window (offscreen), for memos of 1 MB
// and 10 MB (and 100 MB with --huge): the start-up load, a tick with no change, a tick after
// an undone edit, a tick with a change (what it costs the GUI thread, and until the save
// landed), a keystroke, and a keystroke while a save runs; and a keystroke in a memo of one
// 2 MB paragraph. Each time stands beside a floor measured in the same run on the same bytes,
// and is printed as a ratio to it.
#include "../tests/support/homesandbox.h"

#include "ansitext.h"
#include "application.h"
#include "filecopy.h"
#include "hardlink.h"
#include "main.h"
#include "memofile.h"
#include "memopieces.h"
#include "timer.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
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

// The median time of `runs` runs of `operation`, in milliseconds. `prepare` runs untimed
// before each.
double medianMs(int runs, const std::function<void()> &operation,
                const std::function<void()> &prepare = {})
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        operation();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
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

void printRow(const char *what, double ms, const char *floorName, double floorMs,
              const char *goal = "")
{
    std::printf("  %-22s %9.3f ms   %-24s %9.3f ms   %7.2fx %s\n", what, ms, floorName, floorMs,
                ms / floorMs, goal);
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

    // Start-up: the whole creation handler, and the memo file's read and decoding alone.
    std::unique_ptr<TMainForm> form;
    const double startUp = medianMs(3, [&] { form = std::make_unique<TMainForm>(); },
                                    [&] { form.reset(); writeFile(memoPath, memo); });
    const double load = medianMs(3, [&] { MemoFile::load(memoPath); });
    const double readFloor = medianMs(3, [&] { readFile(memoPath); });
    printRow("start-up (FormCreate)", startUp, "read of the file", readFloor);
    printRow("memo file load", load, "read of the file", readFloor);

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
    const double memcmpFloor = medianMs(21, [&] {
        sink = std::memcmp(stored.constData(), copy.constData(), size_t(stored.size()) * 2);
    });
    const double unchanged = medianMs(21, [&] { tick(*form); });
    printRow("tick, no change", unchanged, "memcmp of the text", memcmpFloor, "(goal <= 3x)");

    // An edit that was undone: the text must be read out and compared, and nothing saved.
    const double undone = medianMs(5, [&] { tick(*form); }, [&] {
        QTextCursor cursor(edit->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(u"x"_s);
        cursor.deletePreviousChar();
    });
    printRow("tick, undone edit", undone, "memcmp of the text", memcmpFloor);

    // A change: the tick on the GUI thread reads the text out, compares it and hands it to the
    // saving thread; the save itself runs there. Each run starts with no save in flight.
    const QString floorPath = HomeSandbox::path(u"floor.txt"_s);
    const double writeFloor = medianMs(5, [&] { writeSyncRename(floorPath, memo); });
    const auto changeText = [&] {
        form->WaitForSaves();
        QTextCursor cursor(edit->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(u"x"_s);
    };
    // The GUI thread's share: the tick and the steps of the text's read-out after it, each a
    // turn of the event loop; the longest of those is how long a key may wait.
    double longestStep = 0;
    const auto timed = [&](const std::function<void()> &step) {
        QElapsedTimer timer;
        timer.start();
        step();
        longestStep = std::max(longestStep, double(timer.nsecsElapsed()) / 1e6);
    };
    const double changed = medianMs(5, [&] {
        timed([&] { tick(*form); });
        while (form->IsReadingOut())
            timed([] { QCoreApplication::processEvents(); });
    }, changeText);
    printRow("tick, change (GUI)", changed, "write+fsync+rename", writeFloor, "(goal <= 0.3x)");
    printRow("- longest step of it", longestStep, "write+fsync+rename", writeFloor);
    const double landed = medianMs(5, [&] { tick(*form); form->WaitForSaves(); }, changeText);
    printRow("tick, change, landed", landed, "write+fsync+rename", writeFloor);
    // Where the changed tick's time goes: the same steps, one by one, on the same text; the
    // first two on the GUI thread, the others on the saving thread.
    form->WaitForSaves();
    const QString text = LastSavedText.Text();
    const QString other = text + u'x';
    QByteArray bytes;
    printRow("- GUI: text read out", medianMs(5, [&] { edit->document()->toRawText(); }),
             "write+fsync+rename", writeFloor);
    printRow("- GUI: compare", medianMs(5, [&] { sink = text == other; }),
             "write+fsync+rename", writeFloor);
    printRow("- saver: encoding", medianMs(5, [&] { bytes = MemoFile::toBytes(text); }),
             "write+fsync+rename", writeFloor);
    printRow("- saver: backup copy", medianMs(5, [&] {
                 CopyFileA(memoPath, HomeSandbox::path(u"backup.txt"_s), false, HardLinkOver);
             }), "write+fsync+rename", writeFloor);
    printRow("- saver: save", medianMs(5, [&] { MemoFile::save(memoPath, bytes); }),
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
    const double screenfulKey = medianMs(21, [&] { typeKey(&screenful); });
    edit->moveCursor(QTextCursor::End);
    form->WaitForSaves();
    const double key = medianMs(21, [&] { typeKey(edit); });
    printRow("keystroke", key, "keystroke, one screenful", screenfulKey);
    // Keys typed at once after a save of this memo was handed on: they meet its encoding and
    // writing on the saving thread.
    tick(*form);
    while (form->IsReadingOut())
        QCoreApplication::processEvents();
    const double keyWhileSaveStarts = medianMs(9, [&] { typeKey(edit); });
    form->WaitForSaves();
    printRow("keystroke, save starting", keyWhileSaveStarts, "keystroke, no save", key);
    // Keys a typist spreads over a save in flight, one each 40 ms until it has landed (on a
    // disk whose fsync takes a second when the bench runs with bench/slowfsync), beside as many
    // spread alike with no save: what the save costs the typist over its whole course.
    const auto spreadKeys = [&](bool whileSaving) {
        std::vector<double> times;
        if (whileSaving) {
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
        std::sort(times.begin(), times.end());
        return std::pair(times[times.size() / 2], times.size());
    };
    const auto [keySpreadWhileSaving, keysWhileSaving] = spreadKeys(true);
    const double keySpread = spreadKeys(false).first;
    const std::string goal = "(goal <= 1.2x; " + std::to_string(keysWhileSaving) + " keys)";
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

    // Until the window shows the paragraph: its first lines laid out and painted.
    std::unique_ptr<TMainForm> shownForm;
    const double shown = medianMs(3, [&] {
        shownForm = std::make_unique<TMainForm>();
        shownForm->resize(800, 800);
        shownForm->Memo->setGeometry(shownForm->rect());
        shownForm->show();
        if (!QTest::qWaitForWindowExposed(shownForm.get()))
            qFatal("the memo window was not shown");
        shownForm->repaint();
    }, [&] { shownForm.reset(); writeFile(memoPath, paragraph); });
    shownForm.reset();
    printRow("start-up, shown", shown, "read of the file", medianMs(3, [&] { readFile(memoPath); }));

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
    const double screenfulKey = medianMs(21, [&] { typeKey(&screenful); });
    form.Memo->moveCursor(QTextCursor::End);
    const double key = medianMs(5, [&] { typeKey(form.Memo); });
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
        const double floorMoves = medianMs(21, [&] { movePair(&screenful, modifiers); });
        placeAt(form.Memo, edges.back() + 1);
        const double moves = medianMs(21, [&] { movePair(form.Memo, modifiers); });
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
    printRow("keystroke, held whole", medianMs(3, [&] { typeKey(&whole); }),
             "keystroke, one screenful", screenfulKey);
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
    return 0;
}
