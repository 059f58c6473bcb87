/*
 * Reads and changes settings by working on the file's own bytes: section, key and value are put
 * into the encoding that ProfileEncoding finds in the file, and ProfileText searches or edits
 * those bytes. Nothing is kept between calls, so a read opens the file again and sees what is on
 * the disk then. The single writes are batches of one entry, so every change goes through Write,
 * which reads the file, applies the entries in memory and hands the result to FileWrite::replace
 * once.
 */
#include "inifile.h"

#include "filewrite.h"
#include "platformerror.h"
#include "profileencoding.h"
#include "profiletext.h"
#include "strtointdef.h"

#include <QFile>

#include <optional>

namespace {

// A missing file gives no bytes yet counts as readable, so that a first write can create it. Only
// a file that exists and does not open sets `readable` to false.
QByteArray readAll(const QString &fileName, bool *readable = nullptr)
{
    QFile file(fileName);
    const bool ok = file.open(QIODevice::ReadOnly);
    if (readable)
        *readable = ok || !file.exists();
    return ok ? file.readAll() : QByteArray();
}

using ProfileEncoding::Content;

// The value of `key` in `section`, in the file's own encoding; none where it is missing.
std::optional<QString> lookup(const QString &fileName, const QString &section, const QString &key)
{
    const Content file = ProfileEncoding::read(readAll(fileName));
    const auto sectionBytes = ProfileEncoding::encode(file.encoding, section);
    const auto keyBytes = ProfileEncoding::encode(file.encoding, key);
    // A name that the file's encoding cannot express cannot stand in the file, so the key counts
    // as missing.
    if (!sectionBytes || !keyBytes)
        return std::nullopt;
    const auto value = ProfileText::lookup(file.bytes, *sectionBytes, *keyBytes);
    if (!value)
        return std::nullopt;
    return ProfileEncoding::decode(file.encoding, *value);
}

} // namespace

QString TIniFile::ReadString(const QString &section, const QString &key,
                             const QString &def) const
{
    const std::optional<QString> value = lookup(m_fileName, section, key);
    return value ? *value : def;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    const std::optional<QString> value = lookup(m_fileName, section, key);
    // `def` serves twice: for a missing key, and as the fallback handed to StrToIntDef for a value
    // that is there.
    return value ? StrToIntDef(*value, def) : def;
}

QStringList TIniFile::ReadSections() const
{
    const Content file = ProfileEncoding::read(readAll(m_fileName));
    QStringList names;
    for (const QByteArray &name : ProfileText::sections(file.bytes))
        names << ProfileEncoding::decode(file.encoding, name);
    return names;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    // The default travels as 1 or 0, and a stored number other than 0 reads as true, so 2 or -1
    // does too.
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
    // A key added twice stays in the list twice; Write applies both in order, so the later value
    // is the one that lasts.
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
    // The keys in the file's encoding, where it holds them all and the file reads back as
    // that; else in UTF-8, the file's text converted.
    const Content file = ProfileEncoding::read(old);
    // Applies the whole batch to a copy of the bytes, each update working on the result of the one
    // before. `in` stays untouched, so a second attempt starts from the file's text and not from a
    // half-applied batch.
    auto written = [&](const Content &in) -> std::optional<QByteArray> {
        QByteArray content = in.bytes;
        for (const Batch::Entry &entry : batch.m_entries) {
            const auto section = ProfileEncoding::encode(in.encoding, entry.section);
            const auto key = ProfileEncoding::encode(in.encoding, entry.key);
            const auto value = ProfileEncoding::encode(in.encoding, entry.value);
            if (!section || !key || !value)
                return std::nullopt;
            content = ProfileText::update(content, *section, *key, *value);
        }
        return ProfileEncoding::storable(content, in.encoding);
    };
    std::optional<QByteArray> content = written(file);
    // One entry that does not fit sends all of them through again in UTF-8, so that the file does
    // not end up in two encodings.
    if (!content)
        content = written(ProfileEncoding::toUtf8(file));
    // Passing the bytes just read lets replace skip the disk when the batch changed none of them.
    const FileWrite::Result result = FileWrite::replace(m_fileName, *content, old);
    if (!result.ok())
        throw EPlatformError(QStringLiteral("%1 に書き込めません").arg(m_fileName), result.reason);
}
