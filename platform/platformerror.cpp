/*
 * Words an error report and shows it, holding the caller until the box is closed.
 */
#include "platformerror.h"

#include "application.h"

#include <QMessageBox>

QString ErrorReportText(const QString &message)
{
    // back() needs a non-empty string; "Failed" gains a period, "Failed!" does not, as '!' sorts
    // before it.
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void ShowErrorReport(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, TApplication::Title,
                    ErrorReportText(message), QMessageBox::Ok);
    box.exec();
}
