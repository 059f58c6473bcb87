/*
 * Writes the memo's unsaved text to a journal file from a worker thread, and reads it back at a
 * later start. Edited starts a one-shot timer whose end calls OnDue; the text then comes in
 * through Write, which, like Remove, leaves a request in a single slot. Work takes requests from
 * that slot and Do carries them out. The slot and the two state flags are shared under m_mutex,
 * while the duration of the last write goes back to Edited through an atomic. Recover needs
 * neither thread nor object.
 */
#include "memojournal.h"

#include "filewrite.h"
#include "memodir.h"
#include "memofile.h"
#include "platformerror.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace MemoJournal {

namespace {

constexpr char Mark[] = "velmora journal 1";

} // namespace

QByteArray Encode(const QByteArray &bytes, const FileStamp &over)
{
    QByteArray file = Mark;
    // A stamp of an existing file with size 120, time 5 and inode 9 gives the header "velmora
    // journal 1 1 120 5 9".
    file += ' ' + QByteArray::number(over.exists ? 1 : 0) + ' ' + QByteArray::number(over.size)
            + ' ' + QByteArray::number(over.mtimeNs) + ' ' + QByteArray::number(over.inode)
            + '\n';
    return file + bytes;
}

std::optional<Entry> Decode(const QByteArray &file)
{
    // Only the first LF ends the header, so line breaks within the memo's bytes do no harm.
    const qsizetype end = file.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    const QList<QByteArray> fields = file.left(end).split(' ');
    // Mark holds two spaces itself, so it splits into three fields, and the stamp's four numbers
    // make seven.
    if (fields.size() != 7 || fields[0] + ' ' + fields[1] + ' ' + fields[2] != Mark)
        return std::nullopt;
    bool ok[4] = {};
    Entry entry;
    entry.over.exists = fields[3].toInt(&ok[0]) == 1;
    entry.over.size = fields[4].toLongLong(&ok[1]);
    entry.over.mtimeNs = fields[5].toLongLong(&ok[2]);
    entry.over.inode = fields[6].toULongLong(&ok[3]);
    if (!(ok[0] && ok[1] && ok[2] && ok[3]))
        return std::nullopt;
    // A journal written where there was no memo.txt names no file.
    if (!entry.over.exists)
        entry.over = {};
    entry.bytes = file.mid(end + 1);
    return entry;
}

} // namespace MemoJournal

namespace {

// The journal's file, made private to its owner (0600) before the first write: a replacement
// keeps the mode of the file it replaces. Never through a link another program left there.
void MakePrivateFile(const QString &path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
#else
    Q_UNUSED(path);
#endif
}

// A journal that cannot be written costs nothing but its promise: said once on the error
// stream, and the memo goes on.
void WarnOnce(bool &warned, const QString &path, const QString &reason)
{
    if (std::exchange(warned, true))
        return;
    std::fprintf(stderr, "velmora: the crash journal %s cannot be written: %s\n",
                 qUtf8Printable(path), qUtf8Printable(reason));
}

} // namespace

TMemoJournal::TMemoJournal(QString path, QObject *parent)
    : QObject(parent), m_path(std::move(path))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (OnDue)
            OnDue();
    });
    // Started last, when the members that Work uses are set up. Without a path no thread exists,
    // which the destructor sees by joinable.
    if (!m_path.isEmpty())
        m_worker = std::thread([this] { Work(); });
}

TMemoJournal::~TMemoJournal()
{
    if (!m_worker.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, or the worker could test its condition, miss the change and sleep
        // through the notify.
        m_stopping = true;
    }
    m_wake.notify_one();
    m_worker.join();
}

QString TMemoJournal::PathFor(const QString &stateDir)
{
    return stateDir.isEmpty() ? QString() : QDir(stateDir).filePath(u"journal.txt"_s);
}

void TMemoJournal::Edited()
{
    // A last write of 100 ms gives 400, raised to 1000; one of 2000 ms gives 8000; one of 20000 ms
    // gives 80000, cut to 60000.
    if (!m_path.isEmpty() && !m_timer.isActive())
        m_timer.start(int(std::clamp<qint64>(WriteShare * m_lastWriteMs.load(), DelayMs, 60'000)));
}

void TMemoJournal::Cancel()
{
    m_timer.stop();
}

void TMemoJournal::Write(const QString &editorText, const QString &saved, const FileStamp &over)
{
    Ask({false, editorText, saved, over});
}

void TMemoJournal::Remove()
{
    Ask({true, {}, {}, {}});
}

void TMemoJournal::Ask(Request request)
{
    if (m_path.isEmpty())
        return;
    {
        std::lock_guard lock(m_mutex);
        // Overwrites a request not yet begun. Each request states the whole outcome wanted, so
        // skipping an older one loses nothing.
        m_request = std::move(request);
    }
    m_wake.notify_one();
}

void TMemoJournal::Wait()
{
    std::unique_lock lock(m_mutex);
    // The slot empties before the write begins, so m_working must be tested too.
    m_idle.wait(lock, [this] { return !m_request && !m_working; });
}

void TMemoJournal::Work()
{
    for (;;) {
        Request request;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_request || m_stopping; });
            // Stopping counts only once the slot is empty, so a last request is still carried out.
            if (!m_request)
                return;
            request = *std::exchange(m_request, std::nullopt);
            m_working = true;
        }
        // Runs without the lock, so that Ask does not wait for the disk.
        Do(request);
        {
            std::lock_guard lock(m_mutex);
            m_working = false;
        }
        m_idle.notify_all();
    }
}

void TMemoJournal::Do(const Request &request)
{
    const QString text = request.remove ? QString() : MemoFile::fromEditorText(request.editorText);
    if (request.remove || text == request.saved) {
        // Known to be gone, or looked at: a removal after every save that lands is one
        // unlink at most.
        if (!m_written.isNull() || QFileInfo(m_path).exists() || QFileInfo(m_path).isSymLink())
            QFile::remove(m_path);
        m_written = QByteArray();
        return;
    }
    QElapsedTimer took;
    took.start();
    QByteArray file;
    // An exception leaving the thread's function would end the program.
    try {
        file = MemoJournal::Encode(MemoFile::toBytes(text), request.over);
    } catch (const EPlatformError &error) {
        WarnOnce(m_warned, m_path, error.message());
        return;
    }
    // The header is compared too: the same text over a newly stamped memo.txt is written again.
    if (file == m_written)
        return;
    if (!MakeMemoDir(QFileInfo(m_path).path())) {
        WarnOnce(m_warned, m_path, u"its folder cannot be made"_s);
        return;
    }
    MakePrivateFile(m_path);
    const FileWrite::Result result = FileWrite::replace(m_path, file);
    if (!result.ok()) {
        WarnOnce(m_warned, m_path, result.reason);
        // Null matches no encoded journal, so the next request tries again even with the same
        // text.
        m_written = QByteArray();
        return;
    }
    m_written = file;
    m_lastWriteMs = took.elapsed();
}

std::optional<QString> TMemoJournal::Recover(const QString &path, const QString &memoPath,
                                             const QString &memoText, QByteArray *stale)
{
    if (path.isEmpty() || QFileInfo(path).isSymLink() || !QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<MemoJournal::Entry> entry = MemoJournal::Decode(file.readAll());
    if (!entry)
        return std::nullopt;
    const QString text = MemoFile::fromBytes(entry->bytes).text;
    // Tested before the stamp, so a text memo.txt already holds is never handed back as stale.
    if (text == memoText)
        return std::nullopt;
    if (entry->over != FileStamp::Of(memoPath)) {
        if (stale)
            *stale = entry->bytes;
        return std::nullopt;
    }
    return text;
}
