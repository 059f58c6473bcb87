#pragma once

// The memo window keeps its files beside the program's file (HomeDir). A program that builds
// the real window first gives it a program file in a fresh temporary folder, so that the
// files it makes and reads are its own, whatever else runs, and nothing is left behind:
//
//     TApplication app(argc, argv);
//     HomeSandbox::enter();

#include "exename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace HomeSandbox {

// Moves the program's file into a fresh temporary folder, removed when the process ends.
inline void enter()
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        qFatal("cannot make a temporary folder: %s", qPrintable(folder.errorString()));
    SetExeName(folder.filePath(QStringLiteral("velmora")));
}

// The memo's folder, without a delimiter at the end.
inline QString folder()
{
    return QDir::cleanPath(ExtractFilePath(ExeName()));
}

// A file in the memo's folder.
inline QString path(const QString &name)
{
    return QDir(ExtractFilePath(ExeName())).filePath(name);
}

// Empties the memo's folder.
inline void clear()
{
    const QDir home(ExtractFilePath(ExeName()));
    for (const QFileInfo &entry : home.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                     | QDir::NoDotAndDotDot)) {
        if (entry.isDir() && !entry.isSymLink()) {
            QDir(entry.filePath()).removeRecursively();
        } else {
            QFile::setPermissions(entry.filePath(), QFile::ReadOwner | QFile::WriteOwner);
            QFile::remove(entry.filePath());
        }
    }
}

} // namespace HomeSandbox
