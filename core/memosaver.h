#pragma once

#include "filecopy.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// What one save came to.
struct MemoSaveResult
{
    QString text;
    QByteArray bytes; // what memo.txt now holds, when saved
    bool saved = false;
    QString message; // why not, in the program's words
    QString reason;  // and in the system's
};

// The memo's saves, off the GUI thread, so that typing never waits for the disk: each save
// encodes its text, copies memo.txt over backup.txt (whatever that gives, the save goes on)
// and replaces memo.txt, on one worker thread that runs the saves in the order they were
// asked for. At most one save runs; a newer text replaces one still waiting, so the files on
// disk only ever go forward. What each save came to is handed to OnSaved on the thread that
// made the saver, in order.
class TMemoSaver : public QObject
{
public:
    using Result = MemoSaveResult;

    // `share` is how the backup copy may share memo.txt's data (see CopyFileA).
    TMemoSaver(QString memoPath, QString backupPath, ShareFileData share,
               QObject *parent = nullptr);
    // Finishes the save that runs and the one that waits, then ends the worker.
    ~TMemoSaver() override;

    // Asks for `text` to be saved.
    void Save(const QString &text);
    // Whether a save was asked for whose result has not been handed over yet; NewestText()
    // is then the text of the latest.
    bool IsBusy() const { return m_outstanding > 0; }
    const QString &NewestText() const { return m_newest; }
    // Waits until no save runs or waits, then hands over every result at once.
    void WaitUntilIdle();

    std::function<void(const Result &)> OnSaved;

private:
    void work();
    Result perform(const QString &text) const;
    void deliver();

    const QString m_memoPath;
    const QString m_backupPath;
    const ShareFileData m_share;

    // Touched by the GUI thread only.
    int m_outstanding = 0;
    QString m_newest;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<QString> m_waiting;
    bool m_running = false;
    bool m_stopping = false;
    std::vector<Result> m_results;
    std::thread m_worker;
};
