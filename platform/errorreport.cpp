#include "errorreport.h"

#include "application.h"
#include "platformerror.h"
#include "programfolder.h"

#include <QMessageBox>

void ShowErrorReport(const QString &message)
{
    // After a signal no one waits at the screen: a box would keep the program from ending.
    // Without the window system there is no screen to open it on.
    if (TApplication::EndRequested() || TApplication::DisplayLost()) {
        qWarning("velmora: %s", qUtf8Printable(ReadableFileNames(message)));
        return;
    }
    QMessageBox box(QMessageBox::Critical, TApplication::Title,
                    ErrorReportText(ReadableFileNames(message)), QMessageBox::Ok);
    box.exec();
}

void ShowErrorReport(const EPlatformError &error)
{
    if (!error.reason().isEmpty())
        qWarning("velmora: %s (%s)", qUtf8Printable(ReadableFileNames(error.message())),
                 qUtf8Printable(ReadableFileNames(error.reason())));
    ShowErrorReport(error.message());
}
