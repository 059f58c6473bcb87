#pragma once

#include "filecopy.h"
#include "memobase.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// A sync engine's conflict copy of memo.txt whose text a save holds: once that save is on the
// disk, the copy is kept among the generations and removed (unless the engine changed it
// meanwhile).
struct RetiredCopy
{
    QString path;
    QByteArray bytes;
    FileStamp stamp;
};

// One save of the memo, as the keeper of memo.txt asks for it: everything the save needs,
// so that the saving thread keeps no state of its own.
struct MemoWriteJob
{
    MemoWriteJob() = default;
    MemoWriteJob(QString text, MemoBase base, bool end, QString generations)
        : editorText(std::move(text)), expected(std::move(base)), atEnd(end),
          generationsDir(std::move(generations))
    {
    }

    // The editor's text: lines separated by '\n', U+2029 or U+2028 (MemoFile::fromEditorText).
    QString editorText;
    // Its lines are separated by '\n' only: the memo's text already, not looked through again.
    bool memoText = false;
    // memo.txt as the keeper last saw it (no stamp: no file then).
    MemoBase expected;
    // The save at an end: backup.txt takes memo.txt even when the text needs no writing.
    bool atEnd = false;
    // Where older generations of memo.txt are kept (MemoGenerations); none: not kept.
    QString generationsDir;
    // Only the rest below: no text to save.
    bool keepingOnly = false;
    // Conflict copies to retire once the text is on the disk.
    std::vector<RetiredCopy> retire;
    // Run on the saving thread once the outcome has been handed over (ReadOutPreparation).
    std::function<void()> afterDelivery;
    // The last text another machine gave this one, to note in `sharedFile` (null: none new).
    QByteArray shared;
    QString sharedFile;
};

// What a save came to.
struct MemoWriteOutcome
{
    enum class Kind {
        // memo.txt holds the text already, byte for byte: nothing was written.
        Unchanged,
        // memo.txt now holds `written`.
        Saved,
        // memo.txt held another program's text, `found`: nothing was written.
        Outside,
        // Nothing was written: `message`, `reason`.
        Failed,
    };
    Kind kind = Kind::Unchanged;
    // The memo's text of the job.
    QString text;
    // Saved: what memo.txt holds now. Failed: the bytes that could not be written, where the
    // save came as far as making them; with a stamp (and `synced` false) when memo.txt holds
    // them all the same, but its folder could not be synced.
    MemoBase written;
    // Outside: what memo.txt held. Saved: what the save's exchange of names displaced, when
    // it was not the expected file (another program renamed it in after the last look; it is
    // kept among the generations too): the keeper merges it and saves again.
    std::optional<MemoBase> found;
    // memo.txt held the expected text under a new stamp (a touch, a rewrite of the same bytes).
    std::optional<FileStamp> restamped;
    QString message; // why not, in the program's words
    QString reason;  // and in the system's
    // The backup that the save's backup replaced, held open: its data is freed (some
    // milliseconds for a large memo) when this goes, which the saving thread leaves until the
    // outcome has been handed over.
    std::shared_ptr<QFile> replacedBackup;
};

// The memo's saves, on a thread of their own, so that typing never waits for the disk. A job
// is done as the autosave does it: only a changed text is encoded; then memo.txt, if it is
// still the expected file, is kept as a generation where one is due, copied over backup.txt
// (whatever that gives, the save goes on) and replaced by the new text in one exchange of
// names. One job at a time; what each came to is handed to OnDone on the thread that made the
// writer, or returned by RunNow.
class TMemoWriter : public QObject
{
public:
    // `share` is how the backup copy may share memo.txt's data (see CopyFileA).
    TMemoWriter(QString memoPath, QString backupPath, ShareFileData share,
                QObject *parent = nullptr);
    // Finishes the job that runs, then ends the thread.
    ~TMemoWriter() override;

    // Starts `job` on the saving thread; none may run.
    void Start(MemoWriteJob job);
    // A job was started whose outcome has not been handed over yet.
    bool IsBusy() const { return m_busy; }
    // Waits for the job that runs, and hands its outcome to OnDone now.
    void Wait();
    // Waits as Wait does, then for the saving thread's work after the outcome (the old
    // backup's data freed, ReadOutPreparation): the thread is idle then.
    void WaitUntilQuiet();
    // Does `job` on the saving thread and waits for it (at an end, where the GUI thread's
    // own encoding tables may be gone: see abruptexit.h); none may run.
    MemoWriteOutcome RunNow(MemoWriteJob job);

    std::function<void(const MemoWriteOutcome &)> OnDone;

private:
    void Work();
    void Deliver();

    const QString m_memoPath;
    const QString m_backupPath;
    const ShareFileData m_share;

    // Touched by the owner's thread only.
    bool m_busy = false;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::optional<MemoWriteJob> m_job;
    std::optional<MemoWriteOutcome> m_outcome;
    bool m_stopping = false;
    // The thread has a job in hand, or the work after one.
    bool m_working = false;
    std::thread m_worker;
};

// One job, on the calling thread (the saving thread's work).
MemoWriteOutcome WriteMemo(const MemoWriteJob &job, const QString &memoPath,
                           const QString &backupPath, ShareFileData share);
