#include "errorreport.h"

#include "application.h"
#include "platformerror.h"
#include "programfolder.h"

#include <QMessageBox>

namespace {

void showReport(const QString &message, const QString &note)
{
    // After a signal no one waits at the screen: a box would keep the program from ending.
    // Without the window system there is no screen to open it on.
    const bool noBox = TApplication::EndRequested() || TApplication::DisplayLost();
    if (noBox)
        qWarning("velmora: %s", qUtf8Printable(ReadableFileNames(message)));
    if (!note.isEmpty())
        qWarning("velmora: %s", qUtf8Printable(ReadableFileNames(note)));
    if (noBox)
        return;
    QMessageBox box(QMessageBox::Critical, TApplication::Title,
                    ErrorReportText(ReadableFileNames(message)), QMessageBox::Ok);
    box.setInformativeText(ReadableFileNames(note));
    box.exec();
}

} // namespace

void ShowErrorReport(const QString &message)
{
    showReport(message, {});
}

void ShowErrorReport(const EPlatformError &error, const QString &note)
{
    if (!error.reason().isEmpty())
        qWarning("velmora: %s (%s)", qUtf8Printable(ReadableFileNames(error.message())),
                 qUtf8Printable(ReadableFileNames(error.reason())));
    showReport(error.message(), note);
}
