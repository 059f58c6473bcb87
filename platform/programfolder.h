#pragma once

#include "memodir.h"

#include <QString>

// The folder that holds the memo's files, ending with its delimiter: the program's own folder.
// Qt reads file names as UTF-8, so a folder whose name is not valid UTF-8 (what unzip makes of
// a Windows zip's CP932 names) has no QString that reaches it. On Linux such a folder is held
// open and named through /proc/self/fd/<fd>/, a path of plain ASCII that every file call
// resolves to the folder itself; elsewhere the name is used as Qt reads it.
QString ProgramFolder();

// `text` with the stand-in path of ProgramFolder, where there is one, shown as the folder's
// name (its undecodable bytes as U+FFFD): for the messages the user reads.
QString ReadableFileNames(const QString &text);

// The folder of the memo's three files, ending with its delimiter: the program's own folder
// for a portable install, the user's data folder for a program installed into the system.
inline QString MemoFolder()
{
    return CurrentMemoPlace() == MemoPlace::BesideProgram ? ProgramFolder() : MemoDir();
}
