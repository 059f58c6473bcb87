#include "memowriter.h"

#include "filewrite.h"
#include "memodir.h"
#include "memofile.h"
#include "memogenerations.h"
#include "platformerror.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

TMemoWriter::TMemoWriter(QString memoPath, QString backupPath, ShareFileData share,
                         QObject *parent)
    : QObject(parent), m_memoPath(std::move(memoPath)), m_backupPath(std::move(backupPath)),
      m_share(share), m_worker([this] { Work(); })
{
}

TMemoWriter::~TMemoWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_worker.join();
}

void TMemoWriter::Start(MemoWriteJob job)
{
    Q_ASSERT(!m_busy);
    m_busy = true;
    {
        std::lock_guard lock(m_mutex);
        m_job = std::move(job);
    }
    m_wake.notify_one();
}

void TMemoWriter::Wait()
{
    if (!m_busy)
        return;
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_outcome.has_value(); });
    }
    Deliver();
}

void TMemoWriter::WaitUntilQuiet()
{
    Wait();
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return !m_working && !m_job; });
}

MemoWriteOutcome TMemoWriter::RunNow(MemoWriteJob job)
{
    Q_ASSERT(!m_busy);
    {
        std::lock_guard lock(m_mutex);
        m_job = std::move(job);
    }
    m_wake.notify_one();
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_outcome.has_value(); });
    return *std::exchange(m_outcome, std::nullopt);
}

void TMemoWriter::Work()
{
    for (;;) {
        MemoWriteJob job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_job || m_stopping; });
            if (!m_job)
                return;
            job = *std::exchange(m_job, std::nullopt);
            m_working = true;
        }
        MemoWriteOutcome outcome = WriteMemo(job, m_memoPath, m_backupPath, m_share);
        std::shared_ptr<QFile> replacedBackup = std::move(outcome.replacedBackup);
        const std::function<void()> afterDelivery = std::move(job.afterDelivery);
        // Its texts go before the outcome is handed over: the editor writes its next text into
        // the buffer of one no longer shared.
        job = MemoWriteJob();
        {
            std::lock_guard lock(m_mutex);
            m_outcome = std::move(outcome);
        }
        m_done.notify_all();
        // A job of RunNow's is taken by the waiting caller; this finds nothing then.
        QMetaObject::invokeMethod(this, &TMemoWriter::Deliver, Qt::QueuedConnection);
        // Freed here, once the save has been handed over, not while it is waited for.
        replacedBackup.reset();
        if (afterDelivery)
            afterDelivery();
        {
            std::lock_guard lock(m_mutex);
            m_working = false;
        }
        m_done.notify_all();
    }
}

void TMemoWriter::Deliver()
{
    std::optional<MemoWriteOutcome> outcome;
    {
        std::lock_guard lock(m_mutex);
        if (!m_busy)
            return;
        outcome = std::exchange(m_outcome, std::nullopt);
    }
    if (!outcome)
        return;
    // memo.txt holds the bytes of a save now, and the keeper keeps its text only: the saving
    // thread's buffer is free for the next save's bytes, which may start from OnDone.
    if (outcome->kind == MemoWriteOutcome::Kind::Saved)
        outcome->written.bytes = QByteArray();
    m_busy = false;
    if (OnDone)
        OnDone(*outcome);
}

namespace {

// Whether the file's bytes `raw` are the expected text (in its bytes or, for a file not
// written by this program, as its text reads).
bool IsExpected(const QByteArray &raw, const MemoBase &expected)
{
    return (!expected.bytes.isNull() && raw == expected.bytes)
           || MemoFile::fromBytes(raw).text == expected.text;
}

MemoBase BaseOf(const QByteArray &raw, FileStamp stamp = {})
{
    MemoFile::Content content = MemoFile::fromBytes(raw);
    return {std::move(content.text), std::move(content.bytes), stamp, content.exact};
}

// The writes beside a save: the conflict copies it holds, kept and removed, and the note of
// the last shared text; here rather than on the GUI thread, as each waits for the disk.
void KeepAfterSave(const MemoWriteJob &job)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const RetiredCopy &copy : job.retire) {
        if (!job.generationsDir.isEmpty()
            && !MemoGenerations::KeepAlways(job.generationsDir, copy.bytes, now)
            && !MemoGenerations::Holds(job.generationsDir, copy.bytes))
            continue;
        if (FileStamp::Of(copy.path) == copy.stamp)
            QFile::remove(copy.path);
    }
    if (!job.shared.isNull() && !job.sharedFile.isEmpty()
        && MakeMemoDir(QFileInfo(job.sharedFile).path()))
        FileWrite::replace(job.sharedFile, job.shared);
}

// One of the saving thread's two buffers that no other array shares: the bytes of a save are
// handed over with its outcome, and the buffer let go of is written again, its pages already
// faulted in, rather than a fresh one of the memo's size at every save.
QByteArray &FreeBuffer()
{
    thread_local QByteArray buffers[2];
    for (QByteArray &buffer : buffers) {
        if (!buffer.isNull() && buffer.isDetached())
            return buffer;
    }
    // Both still shared: one is let go of here rather than copied at the first write.
    if (!buffers[0].isNull())
        buffers[1] = QByteArray();
    return buffers[0].isNull() ? buffers[0] : buffers[1];
}

// memo.txt's bytes of `expected`, every break as CR LF, into `bytes`: the keeper keeps the
// text, not the bytes, and the file holds them. False when the file is no longer the one
// of that stamp, or cannot be read.
bool ReadExpected(const QString &path, const MemoBase &expected, QByteArray &bytes)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The same stamp before and after the read: no write came in between.
    bool read = FileStamp::OfOpen(fd) == expected.stamp;
    if (read) {
        bytes.resize(expected.stamp.size);
        char *data = bytes.data();
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::read(fd, data + done, size_t(bytes.size() - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += got;
        }
        read = done == bytes.size() && FileStamp::OfOpen(fd) == expected.stamp;
    }
    ::close(fd);
#else
    QFile file(path);
    bool read = file.open(QIODevice::ReadOnly) && FileStamp::Of(path) == expected.stamp;
    if (read) {
        bytes = file.readAll();
        read = file.error() == QFileDevice::NoError;
    }
#endif
    // A file not just the bytes of its text (other breaks, a zero byte) gives the bytes a
    // save of that text writes.
    if (read && !expected.exact)
        bytes = MemoFile::fromBytes(bytes).bytes;
    return read;
}

// The file at `path` held open, if it is a regular file, so that its data outlives its last
// name until this goes. Opened without waiting: a pipe under that name never holds it up.
std::shared_ptr<QFile> HeldOpen(const QString &path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    auto file = std::make_shared<QFile>();
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
#else
    Q_UNUSED(path);
    return nullptr;
#endif
}

// The backup's new name reaches the disk with the save's own sync of the folder, where both
// are in one folder (memo.txt may be a link to a file elsewhere, whose folder the save syncs).
NameSync BackupNameSync(const QString &memoPath, const QString &backupPath)
{
    const QString backupFolder = QFileInfo(QFileInfo(backupPath).absolutePath()).canonicalFilePath();
    return !backupFolder.isEmpty() && backupFolder == QFileInfo(memoPath).canonicalPath()
               ? NameSync::WithTheSave
               : NameSync::Now;
}

MemoWriteOutcome Write(const MemoWriteJob &job, const QString &memoPath,
                       const QString &backupPath, ShareFileData share)
{
    using Kind = MemoWriteOutcome::Kind;
    MemoWriteOutcome outcome;
    // The snapshot's own text, handed on for an edit undone back to it: the memo's text
    // already, and the expected one.
    const bool snapshotText = job.editorText.size() == job.expected.text.size()
                              && job.editorText.constData() == job.expected.text.constData();
    outcome.text = snapshotText || job.memoText ? job.editorText
                                                : MemoFile::fromEditorText(job.editorText);
    const QString &text = outcome.text;

    // Someone else's text in memo.txt is neither saved over nor copied over the backup: the
    // keeper takes it in first.
    MemoBase expected = job.expected;
    if (auto outside = OutsideChange(memoPath, expected)) {
        outcome.kind = Kind::Outside;
        outcome.found = std::move(outside);
        return outcome;
    }
    if (expected.stamp != job.expected.stamp)
        outcome.restamped = expected.stamp;
    const bool sameText = snapshotText || text == expected.text;
    const bool fileThere = FileStamp::Of(memoPath).exists;
    if (sameText && fileThere && expected.exact && expected.synced) {
        if (job.atEnd)
            CopyFileA(memoPath, backupPath, false, share);
        outcome.kind = Kind::Unchanged;
        return outcome;
    }

    const QDateTime now = QDateTime::currentDateTimeUtc();
    QByteArray &bytes = FreeBuffer();
    bool haveOld = false;
    if (expected.stamp.exists) {
        haveOld = ReadExpected(memoPath, expected, bytes);
        // Replaced since the look above: taken in first, as above.
        MemoBase again = expected;
        if (auto outside = haveOld ? std::nullopt : OutsideChange(memoPath, again)) {
            outcome.kind = Kind::Outside;
            outcome.found = std::move(outside);
            return outcome;
        }
    }
    try {
        outcome.written.text = text;
        // A file of an unsynced save is this text, not an older one: neither kept nor
        // copied over the backup, which holds the one before already.
        if (haveOld && expected.synced && !job.generationsDir.isEmpty())
            MemoGenerations::Keep(job.generationsDir, bytes, now);
        // The new bytes over the old: the file's own bytes of the parts unchanged stay.
        if (!haveOld)
            MemoFile::toBytes(text, bytes);
        else if (!sameText)
            MemoFile::toBytesOver(text, expected.text, bytes);
        outcome.written.bytes = bytes;
        if (expected.synced) {
            outcome.replacedBackup = HeldOpen(backupPath);
            CopyFileA(memoPath, backupPath, false, share, BackupNameSync(memoPath, backupPath));
        }
        const MemoFile::Replaced replaced =
            MemoFile::saveExchanging(memoPath, outcome.written.bytes, &outcome.written.stamp,
                                     expected.stamp);
        outcome.kind = Kind::Saved;
        outcome.written.stamp = replaced.stamp;
        // What another program renamed into place since the look above: kept, and handed
        // over to be merged.
        if (replaced.displaced && !IsExpected(*replaced.displaced, expected)) {
            if (!job.generationsDir.isEmpty())
                MemoGenerations::KeepAlways(job.generationsDir, *replaced.displaced, now);
            outcome.found = BaseOf(*replaced.displaced);
        }
    } catch (const EPlatformError &error) {
        outcome.written.synced = !outcome.written.stamp.exists;
        outcome.kind = Kind::Failed;
        outcome.message = error.message();
        outcome.reason = error.reason();
    }
    return outcome;
}

} // namespace

MemoWriteOutcome WriteMemo(const MemoWriteJob &job, const QString &memoPath,
                           const QString &backupPath, ShareFileData share)
{
    MemoWriteOutcome outcome;
    if (!job.keepingOnly) {
        outcome = Write(job, memoPath, backupPath, share);
        if (outcome.kind == MemoWriteOutcome::Kind::Failed
            || outcome.kind == MemoWriteOutcome::Kind::Outside)
            return outcome;
    }
    KeepAfterSave(job);
    return outcome;
}
