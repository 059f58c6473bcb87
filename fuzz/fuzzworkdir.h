#pragma once

// A scratch folder for the fuzzers that write real files.

#include <QDir>
#include <QTemporaryDir>

// Memory-backed where the machine has it: every write is a whole-file replace with a sync.
inline QTemporaryDir *newFuzzWorkDir()
{
    if (QDir(QStringLiteral("/dev/shm")).exists())
        qputenv("TMPDIR", "/dev/shm");
    return new QTemporaryDir;
}
