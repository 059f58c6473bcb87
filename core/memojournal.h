#pragma once

#include "filestamp.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// The crash journal: the memo's unsaved text, written about a second after an edit to a file
// in the memo's local state folder (beside its older versions, never in the synced folder),
// so that a crash or a kill costs at most about a second of typing while memo.txt is still
// written only at the autosave's ticks. The file is "journal.txt": one header line naming
// the memo.txt it was written over (its stamp), then the memo's bytes as memo.txt would hold
// them. It is taken back at the next start only while memo.txt is still that file; once
// memo.txt holds the text it goes.
//
// An edit costs a look at one timer, and the timer runs only between an edit and the write
// that follows it. The writes go to a thread of their own, the newest asked for replacing one
// not yet begun.
class TMemoJournal : public QObject
{
public:
    // How long after the first edit not yet journaled the text is read out and written; for
    // a memo whose write takes longer, WriteShare times that write, so that a memo of a
    // hundred megabytes is not rewritten every second while the user types.
    static constexpr int DelayMs = 1000;
    static constexpr int WriteShare = 4;

    // `path`: the journal's file; empty: no journal (nothing is ever written).
    explicit TMemoJournal(QString path, QObject *parent = nullptr);
    // Finishes the write that runs and the one asked for, then ends the thread.
    ~TMemoJournal() override;

    // The journal for the memo whose local state folder is `stateDir` (empty: none).
    static QString PathFor(const QString &stateDir);
    const QString &Path() const { return m_path; }

    // The text was edited: the timer starts, unless it runs already (so that the text is
    // written at most DelayMs after any edit, typing without a pause too).
    void Edited();
    // No write is due (the editor holds what memo.txt holds, or the keeper stops).
    void Cancel();
    bool IsDue() const { return m_timer.isActive(); }

    // Writes `editorText` (MemoFile::fromEditorText's input) as the text unsaved over the
    // memo.txt with stamp `over`, whose text is `saved`; a text equal to `saved` removes
    // the journal instead. Off the calling thread.
    void Write(const QString &editorText, const QString &saved, const FileStamp &over);
    // memo.txt holds the memo's text: the journal goes. Off the calling thread.
    void Remove();
    // Waits until what was asked for is on the disk.
    void Wait();

    // The journal's text, when the journal at `path` was written over the very file that
    // memo.txt (`memoPath`) is now and holds a text other than memo.txt's `memoText`. A
    // journal that was written over another memo.txt (a later save, another machine's text)
    // is returned as its bytes in `stale`, for the caller to keep, and is no longer taken.
    static std::optional<QString> Recover(const QString &path, const QString &memoPath,
                                          const QString &memoText,
                                          QByteArray *stale = nullptr);

    // The timer ran out: the keeper reads the text out and hands it to Write.
    std::function<void()> OnDue;

private:
    struct Request
    {
        bool remove = false;
        QString editorText;
        QString saved;
        FileStamp over;
    };

    void Ask(Request request);
    void Work();
    void Do(const Request &request);

    const QString m_path;
    QTimer m_timer;

    // Touched by the thread only: what the journal holds now (null: none this thread
    // wrote), and whether a failed write was told.
    QByteArray m_written;
    bool m_warned = false;
    // How long the last write took, for the next delay.
    std::atomic<qint64> m_lastWriteMs{0};

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<Request> m_request;
    bool m_working = false;
    bool m_stopping = false;
    std::thread m_worker;
};

namespace MemoJournal {

// The journal file's bytes for `bytes` written over the memo.txt with stamp `over`.
QByteArray Encode(const QByteArray &bytes, const FileStamp &over);
// The stamp and the bytes of a journal file's bytes; nothing when they are no journal.
struct Entry
{
    FileStamp over;
    QByteArray bytes;
};
std::optional<Entry> Decode(const QByteArray &file);

} // namespace MemoJournal
