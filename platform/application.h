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

    // The program's title, the caption of its error reports. Kept apart from Qt's
    // applicationName, which names the X window class (velmora).
    static QString Title;
};
