/*
 * Keeps one process-wide override of the program's file name, which takes precedence over the
 * running executable's path.
 */
#include "exename.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QString &exeNameOverride()
{
    static QString name;
    return name;
}

} // namespace

QString ExeName()
{
    const QString &name = exeNameOverride();
    // An empty override counts as none, so setting an empty name brings the executable's path
    // back.
    return name.isEmpty() ? QCoreApplication::applicationFilePath() : name;
}

void SetExeName(const QString &fileName)
{
    exeNameOverride() = fileName;
}

bool ExeNameGiven()
{
    return !exeNameOverride().isEmpty();
}

QString ExtractFilePath(const QString &fileName)
{
    const qsizetype delimiter = fileName.lastIndexOf(QDir::separator());
    return delimiter < 0 ? QString() : fileName.left(delimiter + 1);
}
