#pragma once

#include <QString>

// The program's own file, whose folder holds the memo's files: the running executable, or the
// file given to SetExeName (a test runs the memo window on a scratch folder of its own so).
QString ExeName();
void SetExeName(const QString &fileName);

// Whether SetExeName chose the program's file (rather than the running executable).
bool ExeNameGiven();

// The folder part of `fileName`, ending with its delimiter.
QString ExtractFilePath(const QString &fileName);
