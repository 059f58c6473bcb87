// The entry routine.
#include "application.h"
#include "cfg.h"
#include "commandline.h"
#include "displaycheck.h"
#include "largeblocks.h"
#include "main.h"
#include "programfolder.h"
#include "signalwatcher.h"
#include "singleinstance.h"
#include "trayhosts.h"
#include "traymessages.h"
#include "windowmanager.h"
#include "windowsystem.h"

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    LargeBlocks::MapEachApart();
    // A build for the system keeps the memo in the user's data folder (see memodir.h).
    SetMemoPlace(VELMORA_SYSTEM_INSTALL ? MemoPlace::UserDataFolder : MemoPlace::BesideProgram);
    if (const auto exitCode = RunCommandLine(argc, argv))
        return *exitCode;
    // Without a desktop Qt would abort with a page of its own; one line says it better.
    if (const QString problem = DisplayProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "velmora: %s\n", qPrintable(problem));
        return 1;
    }
    // Every repaint through MIT-SHM wakes the program twice more (the X server's completion
    // event passes through Qt's event thread); a memo that repaints only its text cursor is
    // better off without it. A user's own setting stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    PreferX11WindowSystem();
    TrayHosts::LeaveOutLaunchedBus();
    TApplication application(argc, argv);
    TApplication::Title = u"Zendory"_s;
    // A program installed into the system makes the user's data folder on its first start;
    // that it could not is told by the first file that cannot be written.
    if (CurrentMemoPlace() == MemoPlace::UserDataFolder)
        MakeMemoDir(MemoDir());
    // One memo per folder: a second start brings the running memo to the front and ends
    // before it reads or writes a file.
    SingleInstance instance(MemoFolder());
    if (instance.role() == SingleInstance::Role::Second)
        return 0;
    // SIGTERM, SIGINT and SIGHUP end the program through its normal shutdown, also while an
    // error report waits for the user (at start-up, or the exit save's).
    SignalWatcher signalWatcher([](int) { TApplication::TerminateOnSignal(); });

    // As a left click on the tray icon does; made before the window, so that a start-up
    // error box (opened while the window is made) is brought forward too.
    QObject::connect(&instance, &SingleInstance::anotherStarted, [] {
        if (MainForm)
            MainForm->TrayIconmsg(TrayMessages::WM_LBUTTONUP);
    });
    auto *mainForm = new TMainForm;
    // The settings dialog is made by the first settings command (TMainForm::BtnClick), not
    // here: building it hidden would slow every start for a dialog most runs never open.

    mainForm->show();
    // Another program that destroys the window (xdotool windowclose) leaves the memo nothing
    // to be reached by: it ends as by its exit button, saving the memo.
    WatchNativeWindowDestroyed(mainForm, [] { TApplication::Terminate(); });
    // A signal during start-up (its report closed) ends the program before the loop starts.
    const int exitCode = TApplication::EndRequested() ? 0 : application.exec();

    // The later-created dialog, if it was made, goes first, as the Windows toolkit destroys
    // the forms.
    delete CFGForm;
    delete mainForm;
    return exitCode;
}
