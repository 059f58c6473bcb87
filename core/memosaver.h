#pragma once

#include "filecopy.h"
#include "memobase.h"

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
    QByteArray bytes;    // what memo.txt now holds, when saved
    bool changed = true; // false: the text was memo.txt's already, and nothing was written
    bool saved = false;
    QString message; // why not, in the program's words
    QString reason;  // and in the system's
    FileStamp stamp; // memo.txt's, when saved
    // Not saved because someone else changed memo.txt since the base: what it holds now.
    std::optional<MemoBase> outside;
};

// The memo's saves, off the GUI thread, so that typing never waits for the disk. Each save
// takes the editor's raw text, makes the memo's text of it and compares that with the text
// memo.txt holds from this program; only a changed text is encoded, memo.txt copied over
// backup.txt (whatever that gives, the save goes on) and memo.txt replaced. One worker thread
// runs the saves in the order they were asked for. At most one save runs; a newer text
// replaces one still waiting, so the files on disk only ever go forward. What each save came
// to is handed to OnSaved on the thread that made the saver, in order. Before the backup copy
// each save makes sure memo.txt is still the base (what this program last loaded or saved);
// when someone else changed it, nothing is written and the result hands over their text.
class TMemoSaver : public QObject
{
public:
    using Result = MemoSaveResult;

    // `share` is how the backup copy may share memo.txt's data (see CopyFileA); `saved` is
    // the text memo.txt holds now, as the memo has it.
    TMemoSaver(QString memoPath, QString backupPath, ShareFileData share, QString saved,
               QObject *parent = nullptr);
    // Finishes the save that runs and the one that waits, then ends the worker.
    ~TMemoSaver() override;

    // memo.txt as the memo last loaded it, or took it in from outside: the base of the saves
    // asked for from now on.
    void SetBase(MemoBase base);
    // Where a generation of memo.txt is kept before a save replaces it; see MemoGenerations.
    void SetGenerationsDir(QString dir);
    // Asks for the editor's raw text `editorText` to be saved if it changed.
    void Save(const QString &editorText);
    // Whether a save was asked for whose result has not been handed over yet.
    bool IsBusy() const { return m_outstanding > 0; }
    // Waits until no save runs or waits, then hands over every result at once.
    void WaitUntilIdle();

    std::function<void(const Result &)> OnSaved;

private:
    void work();
    Result perform(const QString &editorText, const QString &generationsDir);
    void deliver();

    const QString m_memoPath;
    const QString m_backupPath;
    const ShareFileData m_share;

    // Touched by the owner's thread only.
    int m_outstanding = 0;
    // Touched by the worker only, after it started.
    QString m_saved;
    MemoBase m_base;
    bool m_baseKnown = false;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<QString> m_waiting;
    std::optional<MemoBase> m_newBase;
    QString m_generationsDir;
    bool m_running = false;
    bool m_stopping = false;
    std::vector<Result> m_results;
    std::thread m_worker;
};
