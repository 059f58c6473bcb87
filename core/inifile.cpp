#include "inifile.h"

#include "ansitext.h"
#include "filewrite.h"
#include "platformerror.h"
#include "profiletext.h"
#include "strtointdef.h"

#include <QFile>

namespace {

QByteArray readAll(const QString &fileName, bool *readable = nullptr)
{
    QFile file(fileName);
    const bool ok = file.open(QIODevice::ReadOnly);
    if (readable)
        *readable = ok || !file.exists();
    return ok ? file.readAll() : QByteArray();
}

// Text to write into `content`: a file already in UTF-8 (as a UTF-8 editor saves it) stays
// UTF-8, since CP932 bytes in it would show garbled there; any other file takes CP932 where
// it can hold the text, which the Windows program reads.
QByteArray encodeFor(QByteArrayView content, const QString &text)
{
    return AnsiText::looksLikeUtf8(content) ? text.toUtf8() : AnsiText::encode(text);
}

} // namespace

QString TIniFile::ReadString(const QString &section, const QString &key,
                             const QString &def) const
{
    const auto value = ProfileText::lookup(readAll(m_fileName), AnsiText::encode(section),
                                           AnsiText::encode(key));
    return value ? AnsiText::decode(*value) : def;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    const auto value = ProfileText::lookup(readAll(m_fileName), AnsiText::encode(section),
                                           AnsiText::encode(key));
    return value ? StrToIntDef(AnsiText::decode(*value), def) : def;
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (const QByteArray &name : ProfileText::sections(readAll(m_fileName)))
        names << AnsiText::decode(name);
    return names;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    Batch batch;
    batch.WriteString(section, key, value);
    Write(batch);
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    Batch batch;
    batch.WriteInteger(section, key, value);
    Write(batch);
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    Batch batch;
    batch.WriteBool(section, key, value);
    Write(batch);
}

void TIniFile::Batch::WriteString(const QString &section, const QString &key,
                                  const QString &value)
{
    m_entries.append({section, key, value});
}

void TIniFile::Batch::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::Batch::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::Write(const Batch &batch)
{
    bool readable = false;
    const QByteArray old = readAll(m_fileName, &readable);
    // A file that exists but cannot be read is never replaced by one made without it.
    if (!readable)
        throw EPlatformError(QStringLiteral("%1 に書き込めません").arg(m_fileName),
                             QStringLiteral("cannot be read"));
    QByteArray content = old;
    for (const Batch::Entry &entry : batch.m_entries)
        content = ProfileText::update(content, encodeFor(content, entry.section),
                                      encodeFor(content, entry.key),
                                      encodeFor(content, entry.value));
    const FileWrite::Result result = FileWrite::replace(m_fileName, content, old);
    if (!result.ok())
        throw EPlatformError(QStringLiteral("%1 に書き込めません").arg(m_fileName), result.reason);
}
