// The entry routine.
#include "application.h"
#include "cfg.h"
#include "main.h"
#include "signalwatcher.h"

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // Every repaint through MIT-SHM wakes the program twice more (the X server's completion
    // event passes through Qt's event thread); a memo that repaints only its text cursor is
    // better off without it. A user's own setting stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    TApplication application(argc, argv);
    TApplication::Title = u"Zendory"_s;
    // SIGTERM, SIGINT and SIGHUP end the program through its normal shutdown.
    SignalWatcher signalWatcher([](int) { TApplication::Terminate(); });

    auto *mainForm = new TMainForm;
    // The settings dialog, hidden until the settings command shows it.
    CFGForm = new TCFGForm;

    mainForm->show();
    const int exitCode = application.exec();

    // The later-created dialog goes first, as the Windows toolkit destroys the forms.
    delete CFGForm;
    delete mainForm;
    return exitCode;
}
