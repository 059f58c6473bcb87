#include "application.h"

#include "errorreport.h"
#include "japanesefonts.h"
#include "platformerror.h"
#include "qttranslations.h"
#include "windowsystem.h"

#include <QMessageBox>

QString TApplication::Title;

namespace {

bool endRequested = false;
bool displayLost = false;

} // namespace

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

void TApplication::TerminateOnSignal()
{
    endRequested = true;
    // A box's own event loop returns once the box is done; the start-up or the shutdown
    // that opened it then goes on to its end.
    const QWidgetList windows = topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            box->done(QMessageBox::Ok);
    }
    QCoreApplication::quit();
}

bool TApplication::EndRequested()
{
    return endRequested;
}

void TApplication::NoteDisplayLost()
{
    displayLost = true;
}

bool TApplication::DisplayLost()
{
    return displayLost;
}
