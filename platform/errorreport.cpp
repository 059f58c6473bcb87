#include "errorreport.h"

#include "application.h"
#include "platformerror.h"

#include <QMessageBox>

void ShowErrorReport(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, TApplication::Title,
                    ErrorReportText(message), QMessageBox::Ok);
    box.exec();
}

void ShowErrorReport(const EPlatformError &error)
{
    if (!error.reason().isEmpty())
        qWarning("velmora: %s (%s)", qUtf8Printable(error.message()),
                 qUtf8Printable(error.reason()));
    ShowErrorReport(error.message());
}
