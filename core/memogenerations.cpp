#include "memogenerations.h"

#include "filewrite.h"
#include "memodir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTimeZone>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace MemoGenerations {

namespace {

// A generation's name: memo-<number>-<UTC time>.txt, the number counting up with each one kept,
// so that the order they were made in does not hang on the clock. Names of older releases,
// memo-<UTC time>.txt and memo-<UTC time>-<n>.txt, have no number and count as older than any
// numbered one.
const QRegularExpression &NumberedName()
{
    static const QRegularExpression name(u"^memo-(\\d{1,9})-(\\d{8}-\\d{6})\\.txt$"_s);
    return name;
}

// The number in a generation's name; 0 for a name without one.
qint64 NumberOf(const QString &name)
{
    const QRegularExpressionMatch match = NumberedName().match(name);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// The UTC time in a generation's name; invalid when it holds none.
QDateTime TimeOf(const QString &name)
{
    const QRegularExpressionMatch match = NumberedName().match(name);
    const QString time = match.hasMatch() ? match.captured(2) : name.mid(5, 15);
    QDateTime taken = QDateTime::fromString(time, u"yyyyMMdd-HHmmss"_s);
    taken.setTimeZone(QTimeZone::utc());
    return taken;
}

// The generations, newest first: by their numbers, then those without one by their times.
QStringList Generations(const QDir &dir)
{
    QStringList names = dir.entryList({u"memo-*.txt"_s}, QDir::Files, QDir::Name | QDir::Reversed);
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return NumberOf(a) > NumberOf(b);
    });
    return names;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString TimeInName(const QDateTime &now)
{
    // Fixed-width fields from year down to second make name order equal time order; UTC keeps that
    // true when the local clock shifts.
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

// Writes the generation, numbered after the newest, and removes the oldest beyond Kept.
static bool Write(const QDir &dir, const QByteArray &bytes, const QDateTime &now)
{
    const QStringList existing = Generations(dir);
    qint64 number = existing.isEmpty() ? 1 : NumberOf(existing.first()) + 1;
    QString name;
    do {
        name = u"memo-%1-%2.txt"_s.arg(number++, 6, 10, QChar(u'0')).arg(TimeInName(now));
    } while (QFileInfo::exists(dir.filePath(name)));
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
        const QDateTime taken = TimeOf(newest);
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
