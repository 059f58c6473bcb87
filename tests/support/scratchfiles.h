#pragma once

// Files of a test: reading and writing them whole, making them read-only, and a disk that
// fills up. Qt Core alone, so that the core's tests link it without a display.

#include <QByteArray>
#include <QString>

#include <sys/resource.h>

namespace ScratchFiles {

// The file's bytes; a null array when it cannot be read, so that an expected null array
// stands for "no such file" (a test that must tell an empty file from a missing one asks
// QFileInfo::exists as well, since a null array compares equal to an empty one).
QByteArray readBytes(const QString &path);

// Replaces the file's bytes; a file that cannot be written fails the running test.
void writeBytes(const QString &path, const QByteArray &bytes);

// Read-only takes every write permission away (reading stays open to anyone); writable gives
// the owner's back. A file whose permissions cannot be set fails the running test.
void setReadOnly(const QString &path, bool readOnly);

// A disk that fills up after `bytes`: writes beyond it fail part of the way through, as on a
// full disk. Root has no way around it, unlike around permissions.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace ScratchFiles
