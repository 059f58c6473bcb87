// The entry routine.
#include "application.h"
#include "cfg.h"
#include "main.h"
#include "signalwatcher.h"

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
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
