#pragma once

// The real memo window in a test: a fixture that gives every case an empty memo folder and a
// program that has saved nothing yet, and what drives the window (its autosave tick, typing at
// the end). The program's folder is moved into the sandbox first, in main():
//
//     TApplication app(argc, argv);
//     HomeSandbox::enter();
//
// and a test class takes the fixture beside QObject, calling it from its own slots:
//
//     class TestMemoThing : public QObject, protected MemoFormFixture
//     ...
//     void TestMemoThing::init() { beginCase(); }
//     void TestMemoThing::cleanup() { endCase(); }

#include "main.h"
// What a test reaches through the window: its memo and its timer.
#include "timer.h"

#include <QByteArray>
#include <QPlainTextEdit>
#include <QString>

#include <memory>

// Files written into the memo's folder before the window is made; a null array: none.
struct MemoFolderFiles
{
    QByteArray memo = {};
    QByteArray settings = {};
};

class MemoFormFixture
{
public:
    // The memo's files in the sandbox.
    static QString memoPath();
    static QString backupPath();
    static QString settingsPath();
    // The memo's path as the program forms it (a doubled delimiter), and so as its reports
    // show it.
    static QString reportedMemoPath();

protected:
    // The memo folder emptied, no snapshot of a save, and none of this folder's generations
    // (they live in the state folder, outside the memo's).
    void beginCase();
    // The window ended as an exit ends it, with the error reports of its exit save closed,
    // and the folder emptied.
    void endCase();
    // Writes the files given, makes the window, shows it and waits until it is exposed.
    void createForm(const MemoFolderFiles &files = {});

    std::unique_ptr<TMainForm> m_form;
};

namespace MemoForm {

// One tick of the memo's timer as the event loop delivers it, through the application object,
// which reports what the tick throws; unless told otherwise, the save it asks for then lands
// and is reported. False when no timer is running.
enum class SaveLands { Wait, InItsOwnTime };
bool tick(TMainForm &form, SaveLands save = SaveLands::Wait);

// Types `text` at the end of the memo, as an input method commits it (any characters).
void typeAtEnd(QPlainTextEdit *memo, const QString &text);

// Types `latin1` at the end of the memo key by key, as a keyboard does.
void keyClicksAtEnd(QPlainTextEdit *memo, const QString &latin1);

} // namespace MemoForm
