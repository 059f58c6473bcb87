// Speed of the saver's encoding: a memo's text (lines separated by '\n') to the bytes of
// memo.txt (CP932, CR LF between lines), for a CP932 memo of 10 MB (and 100 MB with --huge):
// the whole text into a fresh buffer, into the buffer of a save before, and a text with one
// character typed in its middle over the file it was loaded from (the file's bytes kept
// around the change, as the saving thread writes an edit). The floor copies the same number
// of bytes into a buffer that is already faulted in: the least any encoder writes.
#include "memofile.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Times
{
    double min, median, max;
};

Times timeMs(int runs, const std::function<void()> &operation)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        operation();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2], times.back()};
}

// A memo's text of lines of kanji, kana and ASCII whose file takes about `bytes` bytes.
QString makeText(qsizetype bytes)
{
    QString text;
    qsizetype fileSize = 0;
    for (int line = 1; fileSize < bytes; ++line) {
        const QString one = u"%1 会議メモ：次回の打ち合わせは金曜日の午後三時から。"
                            "ｶﾀｶﾅ and ASCII text, item %2\n"_s.arg(line, 6).arg(line % 97);
        text += one;
        fileSize += MemoFile::toBytes(one).size();
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = 7;
    std::printf("%-28s %10s %10s %10s %8s\n", "row (7 runs, ms)", "min", "median", "max",
                "/floor");
    const bool huge = argc > 1 && qstrcmp(argv[1], "--huge") == 0;
    for (const qsizetype megabytes : {10, 100}) {
        if (megabytes == 100 && !huge)
            break;
        const QString text = makeText(megabytes * 1000 * 1000);
        QByteArray bytes = MemoFile::toBytes(text);
        QByteArray target(bytes.size(), '\0');
        const Times floor = timeMs(runs, [&] {
            std::memcpy(target.data(), bytes.constData(), bytes.size());
        });
        volatile qsizetype sink = 0;
        const Times encode = timeMs(runs, [&] {
            const QByteArray out = MemoFile::toBytes(text);
            sink = out.size();
        });
        // The saving thread encodes each save into the buffer the save before it left.
        QByteArray reused;
        const Times encodeReused = timeMs(runs, [&] {
            MemoFile::toBytes(text, reused);
            sink = reused.size();
        });
        if (reused != bytes)
            qFatal("the reused buffer holds other bytes");
        QString edited = text;
        edited.insert(edited.size() / 2, u'x');
        const Times encodeEdit = timeMs(runs, [&] {
            MemoFile::toBytes(edited, text, bytes, reused);
            sink = reused.size();
        });
        if (MemoFile::fromBytes(reused).text != edited)
            qFatal("the edit's bytes read as another text");
        const auto row = [&](const char *name, const Times &t) {
            std::printf("%-28s %10.1f %10.1f %10.1f %7.2fx\n", name, t.min, t.median, t.max,
                        t.median / floor.median);
        };
        std::printf("-- %lld MB\n", static_cast<long long>(megabytes));
        row("floor: copy of the bytes", floor);
        row("encode, fresh buffer", encode);
        row("encode, reused buffer", encodeReused);
        row("edit, file's bytes kept", encodeEdit);
    }
    return 0;
}
