#include "application.h"

#include "errorreport.h"
#include "japanesefonts.h"
#include "platformerror.h"
#include "qttranslations.h"
#include "windowsystem.h"

QString TApplication::Title;

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // Every close is decided by the program itself: the main window's close ends the
    // program, the settings dialog's close only hides it.
    setQuitOnLastWindowClosed(false);
    ReportWindowSystemLimits();
    SubstituteWindowsFaceNames();
    LoadQtTranslations();
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const EPlatformError &error) {
        ShowErrorReport(error);
    } catch (const std::exception &error) {
        ShowErrorReport(QString::fromUtf8(error.what()));
    }
    return false;
}

void TApplication::Terminate()
{
    QCoreApplication::quit();
}
