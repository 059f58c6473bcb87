#pragma once

#include "filecopy.h"
#include "lastresort.h"
#include "memobase.h"
#include "memohistory.h"
#include "memosnapshot.h"
#include "memowriter.h"
#include "platformerror.h"
#include "recentlines.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TMemoDocument;
class TMemoJournal;
class TNoticeGate;

// The keeper of the memo's text on disk: it alone knows what memo.txt holds. It loads it,
// decides when the editor's text is saved and hands the saves to its saving thread, takes in
// what other programs put there (another machine's text through a sync engine, their conflict
// copies) by merging it three ways against the last text both sides shared, and keeps the
// older generations, and journals the unsaved text against a crash (TMemoJournal,
// memostore_journal.cpp). Every write of memo.txt goes through it: the autosave's, the end's,
// the session's end and the window system's going away. The editor is reached through
// TMemoDocument, the snapshot LastSavedText is its to take.
class TMemoStore : public QObject
{
public:
    struct Files
    {
        QString memo;        // memo.txt, as the program forms its path
        QString backup;      // backup.txt
        QString folder;      // the memo folder, where sync engines leave their conflict copies
        QString generations; // where older generations are kept; none: not kept
        // Where a text that neither the memo folder nor `generations` took at an end goes.
        QStringList lastResort = LastResort::Folders();
    };

    TMemoStore(TMemoSnapshot &snapshot, std::unique_ptr<TMemoDocument> document, Files files,
               ShareFileData share, QObject *parent = nullptr);
    ~TMemoStore() override;

    // Loads memo.txt into the editor if there is one, else keeps the editor's text, and takes
    // the snapshot; then takes in, as one edit, what the crash journal kept over that very
    // memo.txt (OnJournalTaken tells of it). Throws EPlatformError as MemoFile::load does;
    // nothing is ever written then.
    void Load();
    bool IsLoaded() const { return m_loaded; }

    // The autosave's tick: takes in what others changed (a watch may have missed it), then
    // saves the editor's text if it was edited.
    void Tick();
    // The folder may have changed: takes in what others changed, and saves at once what a
    // merge added.
    void FolderChanged();

    // A save that could not be made at an end: the error, and where the text was kept instead
    // (empty when memo.txt holds it already, or when it could not be kept anywhere: `lost`).
    struct EndFailure
    {
        EPlatformError error;
        QString keptAt;
        bool lost = false;
    };
    // The save at an end (the program's, the session's, the window system's): waits for the
    // save in flight, takes in what another program left in memo.txt, and saves the editor's
    // text, which leaves memo.txt as it is (the same bytes, the same time) when it holds the
    // text already; backup.txt takes memo.txt all the same. What stopped it, if anything.
    // Safe where the event loop no longer runs. At the program's `last` end the snapshot
    // stays as the last tick left it (a session's end may be cancelled, and the memo goes
    // on from what it saved).
    std::optional<EndFailure> SaveAtEnd(bool last);

    // The autosave's read-out and save have landed, and whatever they brought is taken in.
    void WaitUntilIdle();
    // And the saving thread has done its work after the save too (memowriter.h).
    void WaitUntilQuiet();
    bool IsReadingOut() const;
    bool IsSaving() const;

    // An autosave failed: the caller tells the user. Ticks do not save until it returns.
    std::function<void(const EPlatformError &)> OnSaveFailed;
    // Changes from elsewhere were merged with the user's own, `changes` of them since the last
    // call, a burst at a time; `conflicted`: lines both changed are in a marked block.
    std::function<void(int changes, bool conflicted)> OnChangesMerged;
    // The start took in the text the crash journal kept: the caller tells the user.
    std::function<void()> OnJournalTaken;

private:
    enum class Source { MemoFile, Displaced, Copy };

    void TakeBase(const MemoBase &base);
    // Into the history, with the lines that are new in it.
    void Remember(const QString &text);
    void TakeIn();
    void TakeInCopies();
    void MergeIn(const MemoBase &theirs, Source source, bool useGenerations = true);
    QStringList GenerationTexts() const;
    QString AncestorOf(const QString &mine, const QString &theirs, Source source,
                       bool useGenerations) const;
    void NoteShared(const MemoBase &theirs);
    QString SharedFile() const;
    void RequestSave();
    // The editor's text is read out once for a save and for the journal alike.
    void ReadOut();
    void JournalDue();
    void Journal(const QString &editorText);
    void JournalAfterLanding();
    void TakeJournal();
    void Submit(const QString &editorText);
    void StartJob(MemoWriteJob job);
    // Retires the copies memo.txt holds and notes the shared text, when no save is to come.
    void KeepIfIdle();
    void Landed(const MemoWriteOutcome &outcome);
    // A save's job, with the keeping that waits for it; `serial` is the save's.
    MemoWriteJob Job(const QString &editorText, bool atEnd);
    // The job with that serial is on the disk, or failed.
    void JobDone(bool done);

    TMemoSnapshot &m_snapshot;
    std::unique_ptr<TMemoDocument> m_document;
    const Files m_files;
    TMemoWriter *m_writer;
    TNoticeGate *m_notices;
    TMemoJournal *m_journal;
    TMemoHistory m_history;
    TRecentLines m_recent;
    // The last text another machine gave this one (their memo.txt, a file a save displaced),
    // noted in the generations' folder across runs: both machines had it. Its bytes wait for
    // the next job to be noted, off the GUI thread.
    const std::optional<QString> &Shared() const;
    mutable std::optional<QString> m_shared;
    mutable bool m_sharedRead = false;
    QByteArray m_sharedToNote;
    QByteArray m_sharedNoting;

    bool m_loaded = false;
    // The editor was edited since its text was last read out.
    bool m_edited = false;
    // A merge left the editor with lines memo.txt lacks: saved at once, not at the next tick.
    bool m_merged = false;
    // A save ran while the folder changed: its changes are taken in once it lands.
    bool m_folderChanged = false;
    // A failed save is being reported, or a save at an end runs: nothing else starts.
    bool m_holding = false;
    // The editor's text as last read (TMemoDocument::IsAsLastRead) is the snapshot's: loaded,
    // or read out and saved (or found saved already) with nothing taken in since. An edit
    // undone back to it then needs no read-out.
    bool m_lastReadIsSnapshot = false;
    // The serial of the job that carries the text last read; 0: none in flight or waiting.
    int m_lastReadSerial = 0;
    // The text a tick read out while a save was in flight: saved once that one lands, unless
    // what it lands with is merged into the editor first (then the editor is read anew).
    std::optional<QString> m_pending;
    // What the running read-out is for.
    bool m_saveWanted = false;
    bool m_journalWanted = false;
    // The journal names the memo.txt it was written over: while a save is on its way, its
    // write waits for it to land.
    bool m_journalHeld = false;

    // Jobs handed on so far, the one in flight the last: a conflict copy merged before a save
    // was handed on is in memo.txt once that save has landed.
    int m_serial = 0;
    struct Copy
    {
        RetiredCopy copy;
        int mergedBefore; // the serial of the first save that holds it
    };
    std::vector<Copy> m_copies;
};
