// The entry routine.
#include "application.h"
#include "cfg.h"
#include "exename.h"
#include "main.h"
#include "signalwatcher.h"
#include "singleinstance.h"
#include "traymessages.h"
#include "windowsystem.h"

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // Every repaint through MIT-SHM wakes the program twice more (the X server's completion
    // event passes through Qt's event thread); a memo that repaints only its text cursor is
    // better off without it. A user's own setting stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    PreferX11WindowSystem();
    TApplication application(argc, argv);
    TApplication::Title = u"Zendory"_s;
    // One memo per folder: a second start brings the running memo to the front and ends
    // before it reads or writes a file.
    SingleInstance instance(ExtractFilePath(ExeName()));
    if (instance.role() == SingleInstance::Role::Second)
        return 0;
    // SIGTERM, SIGINT and SIGHUP end the program through its normal shutdown.
    SignalWatcher signalWatcher([](int) { TApplication::Terminate(); });

    auto *mainForm = new TMainForm;
    // As a left click on the tray icon does.
    QObject::connect(&instance, &SingleInstance::anotherStarted, mainForm,
                     [mainForm] { mainForm->TrayIconmsg(TrayMessages::WM_LBUTTONUP); });
    // The settings dialog is made by the first settings command (TMainForm::BtnClick), not
    // here: building it hidden would slow every start for a dialog most runs never open.

    mainForm->show();
    const int exitCode = application.exec();

    // The later-created dialog, if it was made, goes first, as the Windows toolkit destroys
    // the forms.
    delete CFGForm;
    delete mainForm;
    return exitCode;
}
