#pragma once

#include <QApplication>

// The application object. An error thrown by a handler ends that handler only: it is caught
// here, reported, and the event loop goes on with the next event.
class TApplication : public QApplication
{
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Ends the event loop; the windows are destroyed after it returns.
    static void Terminate();

    // The end a signal asks for (SIGTERM, SIGINT, SIGHUP): closes the error report that waits
    // for the user, opens no other (their messages go to the standard error), and ends the
    // event loop, or keeps it from starting. The rest of the orderly end (the exit save) runs.
    static void TerminateOnSignal();

    // Whether a signal asked the program to end: the entry routine then runs no event loop
    // (QCoreApplication::quit() does nothing before exec() or after it returned).
    static bool EndRequested();

    // The window system went away while the program runs (see abruptexit.h): no box or
    // notification is opened any more, their messages go to the standard error.
    static void NoteDisplayLost();
    static bool DisplayLost();

    // The program's title, the caption of its error reports. Kept apart from Qt's
    // applicationName, which names the X window class (velmora).
    static QString Title;
};
