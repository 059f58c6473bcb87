// The entry routine.
#include "application.h"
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
    // The settings dialog is created here, hidden, once it exists.

    mainForm->show();
    const int exitCode = application.exec();

    delete mainForm;
    return exitCode;
}
