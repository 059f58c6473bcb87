// The memo's text in memo.txt: its keeper made at the start-up load, the autosave ticks and
// the saves at an end handed to it.
#include "main.h"

#include "abruptexit.h"
#include "application.h"
#include "editordocument.h"
#include "errorreport.h"
#include "hardlink.h"
#include "memogenerations.h"
#include "memopaths.h"
#include "memostore.h"
#include "notifyicon.h"
#include "timer.h"

#include <QDir>
#include <QGuiApplication>
#include <QSessionManager>
#include <QTimer>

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

void TMainForm::LoadMemo()
{
    const QString stateDir = MemoGenerations::Dir(HomeDir);
    // Without a home there is nowhere of this machine's own to keep them: nothing is written
    // outside the memo's folder, and the user hears why once.
    if (stateDir.isEmpty())
        std::fputs("velmora: no home folder (HOME, XDG_STATE_HOME): older versions and the crash "
                   "journal are off\n",
                   stderr);
    m_store = new TMemoStore(LastSavedText, std::make_unique<TEditorDocument>(Memo),
                             {MemoPath(), BackupPath(), HomeDir, stateDir}, HardLinkOver, this);
    m_store->OnSaveFailed = [](const EPlatformError &error) { ShowErrorReport(error); };
    m_store->OnChangesMerged = [this](int changes, bool conflicted) {
        TellChangesMerged(changes, conflicted);
    };
    m_store->OnJournalTaken = [this] { TellJournalTaken(); };
    // Load the memo file if there is one; else the memo keeps its default text. A file that
    // cannot be loaded is reported (the error ends the creation handler here): the default
    // text stays, no tick comes, and nothing in this run writes memo.txt.
    m_store->Load();

    // Another machine's text reaches memo.txt through a sync engine: the memo takes it in as
    // soon as it lands, and a conflict copy beside it too.
    WatchMemoFolder();

    // The desktop session may end the program without an orderly shutdown: save first.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager &) { SaveMemoAtEnd(false); });
    // So may the window system, by going away: Qt then ends the program past its shutdown.
    OnAbruptExit([this] { SaveMemoWithoutDisplay(); });

    Timer->SetEnabled(true);
}

void TMainForm::TimerTimer()
{
    m_store->Tick();
}

void TMainForm::WaitForSaves()
{
    if (m_store)
        m_store->WaitUntilIdle();
}

void TMainForm::WaitForQuietSaver()
{
    if (m_store)
        m_store->WaitUntilQuiet();
}

bool TMainForm::IsReadingOut() const
{
    return m_store && m_store->IsReadingOut();
}

bool TMainForm::IsSaving() const
{
    return m_store && m_store->IsSaving();
}

void TMainForm::TellJournalTaken()
{
    const QString message =
        u"前回保存されないまま終了したメモの内容を取り込みました。Ctrl+Z で元に戻せます。"_s;
    std::fprintf(stderr, "velmora: notice: %s\n", qUtf8Printable(message));
    std::fflush(stderr);
    // Once the start is over and the icon is up.
    QTimer::singleShot(0, this, [message] { ShowBalloon(TrayIconData, u"Velmora"_s, message); });
}

namespace {

// A failure is reported, and the rest of the shutdown still runs; what memo.txt does not hold
// yet was first kept where this machine keeps the memo's older versions (or, where that
// cannot be written, in the user's runtime or temporary folder), and the report says where,
// or that it could not be kept.
void ReportEndFailure(const TMemoStore::EndFailure &failure)
{
    QString note;
    if (!failure.keptAt.isEmpty())
        note = u"保存できなかったメモの内容を次のファイルに残しました:\n"_s + failure.keptAt;
    else if (failure.lost)
        note = u"保存できなかったメモの内容はどこにも残せませんでした。"_s;
    ShowErrorReport(failure.error, note);
}

} // namespace

void TMainForm::SaveMemoAtEnd(bool last)
{
    if (!m_store)
        return;
    if (const auto failure = m_store->SaveAtEnd(last))
        ReportEndFailure(*failure);
}

void TMainForm::SaveMemoWithoutDisplay()
{
    // With no event loop left to run: the keeper's saving thread encodes and saves (the GUI
    // thread's own encoding tables may be gone, see abruptexit.h), and a failure goes to the
    // error output, as there is no screen for a box.
    TApplication::NoteDisplayLost();
    if (!m_store || !m_store->IsLoaded())
        return;
    if (const auto failure = m_store->SaveAtEnd(true))
        ReportEndFailure(*failure);
    else
        std::fputs("velmora: the window system went away; memo.txt holds the memo's text\n",
                   stderr);
}
