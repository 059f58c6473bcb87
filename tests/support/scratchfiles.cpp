/*
 * Helpers that finish with a file within one call, and a guard that holds a process-wide limit
 * down for its lifetime.
 */
#include "scratchfiles.h"

#include <QFile>
#include <QTest>

#include <csignal>

namespace ScratchFiles {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed check returns from this helper only; the calling test runs on.
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate),
             qPrintable(path + QStringLiteral(": ") + file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

void setReadOnly(const QString &path, bool readOnly)
{
    const auto read = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    QVERIFY2(QFile::setPermissions(path, readOnly ? read : read | QFile::WriteOwner),
             qPrintable(path));
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit limit = m_old;
    // Only the soft limit drops; the hard one stays, so the destructor can raise it again without
    // privilege.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    // The write past the limit then fails with EFBIG instead of ending the process.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
}

FileSizeLimit::~FileSizeLimit()
{
    // Limit first, so that the signal stays ignored while the low limit holds.
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
}

} // namespace ScratchFiles
