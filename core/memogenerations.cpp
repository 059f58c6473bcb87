#include "memogenerations.h"

#include "filewrite.h"
#include "memodir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTimeZone>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace MemoGenerations {

namespace {

// The generations, newest first. Their names sort by time.
QStringList Generations(const QDir &dir)
{
    return dir.entryList({u"memo-*.txt"_s}, QDir::Files, QDir::Name | QDir::Reversed);
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString TimeInName(const QDateTime &now)
{
    return now.toUTC().toString(u"yyyyMMdd-HHmmss"_s);
}

} // namespace

QString DirFor(const QString &memoDir, const QString &xdgStateHome, const QString &home)
{
    // No home and no state home: no folder, rather than one at the root of the file system.
    if (!QDir::isAbsolutePath(xdgStateHome) && !QDir::isAbsolutePath(home))
        return {};
    const QString stateHome = QDir::isAbsolutePath(xdgStateHome)
        ? xdgStateHome
        : QDir(home).filePath(u".local/state"_s);
    const QByteArray hash = QCryptographicHash::hash(QDir::cleanPath(memoDir).toUtf8(),
                                                     QCryptographicHash::Sha256);
    return QDir::cleanPath(stateHome + u"/velmora/"_s
                           + QString::fromLatin1(hash.toHex().left(16)));
}

QString Dir(const QString &memoDir)
{
    return DirFor(memoDir, qEnvironmentVariable("XDG_STATE_HOME"), HomeFolder());
}

// Writes the generation and removes the oldest beyond Kept.
static bool Write(const QDir &dir, const QByteArray &bytes, const QDateTime &now)
{
    QString name = u"memo-"_s + TimeInName(now) + u".txt"_s;
    // Two in the same second (a merged text beside a save's own): the second gets a number.
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n)
        name = u"memo-"_s + TimeInName(now) + u"-"_s + QString::number(n) + u".txt"_s;
    if (!FileWrite::replace(dir.filePath(name), bytes).ok())
        return false;
    const QStringList all = Generations(dir);
    for (qsizetype i = Kept; i < all.size(); ++i)
        QFile::remove(dir.filePath(all[i]));
    return true;
}

bool Keep(const QString &dirPath, const QByteArray &bytes, const QDateTime &now)
{
    if (!MakeMemoDir(dirPath))
        return false;
    const QDir dir(dirPath);
    const QStringList existing = Generations(dir);
    if (!existing.isEmpty()) {
        const QString newest = existing.first();
        QDateTime taken = QDateTime::fromString(newest.mid(5, 15), u"yyyyMMdd-HHmmss"_s);
        taken.setTimeZone(QTimeZone::utc());
        // A newest generation from the future (a clock set back) does not stop the keeping.
        if (taken.isValid() && taken <= now && taken.secsTo(now) < SpacingSeconds)
            return false;
        if (ReadAll(dir.filePath(newest)) == bytes)
            return false;
    }
    return Write(dir, bytes, now);
}

bool Holds(const QString &dirPath, const QByteArray &bytes)
{
    const QDir dir(dirPath);
    for (const QString &name : Generations(dir)) {
        if (QFileInfo(dir.filePath(name)).size() == bytes.size()
            && ReadAll(dir.filePath(name)) == bytes)
            return true;
    }
    return false;
}

bool KeepAlways(const QString &dirPath, const QByteArray &bytes, const QDateTime &now)
{
    if (!MakeMemoDir(dirPath) || Holds(dirPath, bytes))
        return false;
    return Write(QDir(dirPath), bytes, now);
}

QStringList Files(const QString &dirPath)
{
    const QDir dir(dirPath);
    QStringList files;
    for (const QString &name : Generations(dir))
        files << dir.filePath(name);
    return files;
}

QString KeepUnsaved(const QString &dirPath, const QByteArray &bytes, const QDateTime &now)
{
    if (!MakeMemoDir(dirPath))
        return {};
    const QString path = QDir(dirPath).filePath(u"unsaved-"_s + TimeInName(now) + u".txt"_s);
    return FileWrite::replace(path, bytes).ok() ? path : QString();
}

} // namespace MemoGenerations
