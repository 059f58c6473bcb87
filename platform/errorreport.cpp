#include "errorreport.h"

#include "application.h"
#include "platformerror.h"
#include "programfolder.h"

#include <QMessageBox>

void ShowErrorReport(const QString &message)
{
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
