#include "programfolder.h"

#include "exename.h"

// The folder's name as Qt reads it.
QString ProgramFolder()
{
    return ExtractFilePath(ExeName());
}

QString ReadableFileNames(const QString &text)
{
    return text;
}
