// The memo's text in memo.txt: the start-up load, the autosave ticks and the exit save.
#include "main.h"

#include "abruptexit.h"
#include "application.h"
#include "errorreport.h"
#include "filecopy.h"
#include "hardlink.h"
#include "memofile.h"
#include "memoedit.h"
#include "memogenerations.h"
#include "memopaths.h"
#include "memopieces.h"
#include "memosaver.h"
#include "platformerror.h"
#include "textreadout.h"
#include "timer.h"

#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QSessionManager>
#include <QTextDocument>

#include <cstdio>

using namespace Qt::StringLiterals;

// HomeDir already ends with the delimiter and each name brings one of its own, as the Windows
// program formed them; the file system reads the doubled delimiter as one, and the error
// reports show the path as formed.
QString MemoPath()
{
    return HomeDir + QDir::separator() + u"memo.txt"_s;
}

QString BackupPath()
{
    return HomeDir + QDir::separator() + u"backup.txt"_s;
}

// The memo's whole text, lines separated by '\n'. Read raw: toPlainText() would also turn a
// no-break space into a plain space, and so change the text that is saved.
QString MemoText(const QPlainTextEdit *memo)
{
    return MemoFile::fromEditorText(MemoPieces::RawText(memo->document()));
}

void TMainForm::LoadMemo()
{
    // Load the memo file if there is one; else the memo keeps its default text. A file that
    // cannot be loaded is reported (the error ends the creation handler here): the default
    // text stays, no snapshot is taken, no tick comes, and nothing in this run writes
    // memo.txt.
    //
    // The stamp is taken before the load: a file replaced in between then differs at the
    // first check, which reads it again.
    const FileStamp stamp = FileStamp::Of(MemoPath());
    if (MemoFile::exists(MemoPath())) {
        const MemoFile::Content loaded = MemoFile::load(MemoPath());
        SetMemoText(Memo, loaded.text);
        // The snapshot, as the memo holds the text. A loaded text keeps the bytes it came
        // from, so that saved unchanged it gives the same file.
        LastSavedText.Take(MemoText(Memo), loaded.bytes, stamp);
    } else {
        const QString text = MemoText(Memo);
        LastSavedText.Take(text, MemoFile::toBytes(text), stamp);
    }

    // From here on every edit of the document is noted, so that a tick reads the text out
    // only after an edit.
    connect(Memo->document(), &QTextDocument::contentsChange, this,
            [] { LastSavedText.NoteEdit(); });

    m_saver = new TMemoSaver(MemoPath(), BackupPath(), HardLinkOver, LastSavedText.Text(), this);
    m_saver->OnSaved = [this](const MemoSaveResult &result) { MemoSaved(result); };
    m_saver->SetBase(LastSavedText.Base());
    m_saver->SetGenerationsDir(MemoGenerations::Dir(HomeDir));
    m_readout = new TextReadout(Memo->document(),
                                [this](const QString &rawText) { SaveReadText(rawText); }, this);
    // Another machine's text reaches memo.txt through a sync engine: the memo takes it in as
    // soon as it lands, and a conflict copy beside it too.
    WatchMemoFolder();

    // The desktop session may end the program without an orderly shutdown: save first.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager &) { SaveMemoAtExit(); });
    // So may the window system, by going away: Qt then ends the program past its shutdown.
    OnAbruptExit([this] { SaveMemoWithoutDisplay(); });

    Timer->SetEnabled(true);
}

void TMainForm::TimerTimer()
{
    // While a failed save is being reported, the next try waits for the user to close the
    // report.
    if (!m_saver || m_reportingSaveFailure)
        return;
    // Someone else's change to memo.txt is taken in first (a watch may have missed it); a
    // merge leaves an edit to save.
    SyncWithMemoFile();
    // Without an edit since the text was last read out, nothing changed.
    if (!LastSavedText.Edited())
        return;
    // Only the read-out stays here; the saver compares it with what memo.txt holds, and saves
    // it where it changed.
    SaveNow();
}

void TMainForm::MemoSaved(const MemoSaveResult &result)
{
    if (!result.changed)
        return;
    if (result.saved) {
        LastSavedText.Take(result.text, result.bytes, result.stamp);
        return;
    }
    if (result.outside) {
        // Nothing was written: the text is still to be saved, once the memo has taken in the
        // other one. A later save still waiting finds the same and reports it again.
        LastSavedText.NoteEdit();
        if (!m_saver->IsBusy()) {
            TakeOutsideText(*result.outside);
            SaveNow();
        }
        return;
    }
    // The snapshot keeps what memo.txt holds, and the text is read out again at the next
    // tick, which tries again.
    LastSavedText.NoteEdit();
    if (m_reportingSaveFailure)
        return;
    m_reportingSaveFailure = true;
    ShowErrorReport(EPlatformError(result.message, result.reason));
    m_reportingSaveFailure = false;
}

void TMainForm::WaitForSaves()
{
    if (!m_saver)
        return;
    m_readout->Finish();
    m_saver->WaitUntilIdle();
}

bool TMainForm::IsReadingOut() const
{
    return m_readout && m_readout->IsRunning();
}

bool TMainForm::IsSaving() const
{
    return m_saver && m_saver->IsBusy();
}

void TMainForm::SaveMemoAtExit()
{
    // After a failed load memo.txt still holds a text that the memo never had: neither it
    // nor the backup of it is written over.
    if (!m_saver)
        return;
    // A text still being read out for the autosave is read here whole.
    m_readout->Cancel();
    // The autosave's saves land first, so that the files on disk follow the texts in order.
    // Their failures go unreported: the exit save below tries the same file again and says
    // so itself.
    m_reportingSaveFailure = true;
    WaitForSaves();
    m_reportingSaveFailure = false;
    // A text someone else left in memo.txt is taken in, never written over: without an edit
    // the memo then holds just that text, and the file is left as it is.
    if (auto theirs = OutsideChange(MemoPath(), LastSavedText.Base())) {
        if (!TakeOutsideText(*theirs))
            return;
    }
    // Whatever the backup copy gives, the save goes on.
    CopyFileA(MemoPath(), BackupPath(), false, HardLinkOver);
    // Always, changed or not. A failure is reported here, so that the rest of the shutdown
    // still runs; what memo.txt does not hold yet is first kept where this machine keeps the
    // memo's older versions, and the report says where.
    QByteArray bytes;
    try {
        bytes = LastSavedText.Edited() ? LastSavedText.BytesFor(MemoText(Memo))
                                       : LastSavedText.Bytes();
        MemoFile::save(MemoPath(), bytes);
    } catch (const EPlatformError &error) {
        QString note;
        if (LastSavedText.Edited() && !bytes.isNull()) {
            const QString kept = MemoGenerations::KeepUnsaved(MemoGenerations::Dir(HomeDir), bytes,
                                                              QDateTime::currentDateTimeUtc());
            if (!kept.isEmpty())
                note = u"保存できなかったメモの内容を次のファイルに残しました:\n"_s + kept;
        }
        ShowErrorReport(error, note);
    }
}

void TMainForm::SaveMemoWithoutDisplay()
{
    TApplication::NoteDisplayLost();
    // As the ticks save, with no event loop left to run them: the saver's worker encodes and
    // saves (the GUI thread's own encoding tables may be gone, see abruptexit.h) and the
    // results are taken here. A save that finds someone else's text in memo.txt merges it
    // into the memo, and the second round saves that; a failed save is tried once more.
    m_saver->WaitUntilIdle();
    for (int round = 0; round < 2 && LastSavedText.Edited(); ++round) {
        m_readout->Cancel();
        SaveReadText(MemoPieces::RawText(Memo->document()));
        m_saver->WaitUntilIdle();
    }
    if (!LastSavedText.Edited())
        std::fputs("velmora: the window system went away; memo.txt holds the memo's text\n",
                   stderr);
}
