#include "errorreport.h"

#include "application.h"
#include "platformerror.h"
#include "programfolder.h"

#include <QMessageBox>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// A path as the program forms it holds the folder's delimiter twice (the folder ends with one,
// the name brings its own); the file system reads it as one, and so should the user.
QString Shown(const QString &text)
{
    QString shown = ReadableFileNames(text);
    shown.replace(u"//"_s, u"/"_s);
    return shown;
}

// The box holds the system's reason, if there is one, under the message, and the note after
// it; the error stream has the reason with the message already.
void showReport(const QString &message, const QString &note, const QString &reason = {})
{
    // After a signal no one waits at the screen: a box would keep the program from ending.
    // Without the window system there is no screen to open it on.
    const bool noBox = TApplication::EndRequested() || TApplication::DisplayLost();
    if (noBox)
        qWarning("velmora: %s", qUtf8Printable(Shown(message)));
    if (!note.isEmpty())
        qWarning("velmora: %s", qUtf8Printable(Shown(note)));
    if (noBox)
        return;
    QMessageBox box(QMessageBox::Critical, TApplication::Title, ErrorReportText(Shown(message)),
                    QMessageBox::Ok);
    QStringList under;
    if (!reason.isEmpty())
        under << reason;
    if (!note.isEmpty())
        under << note;
    box.setInformativeText(Shown(under.join(u"\n"_s)));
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
        qWarning("velmora: %s (%s)", qUtf8Printable(Shown(error.message())),
                 qUtf8Printable(Shown(error.reason())));
    showReport(error.message(), note, error.reason());
}
