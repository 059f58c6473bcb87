#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A settings file in the Windows profile format. It holds only the file's name: every read
// goes to the file, and every write replaces the whole file at once (a failed write leaves
// the old file as it was). The file is CP932, as the Windows program writes it, unless it
// says otherwise (a UTF-8 byte-order mark, or bytes only UTF-8 reads): ProfileEncoding.
class TIniFile
{
public:
    explicit TIniFile(QString fileName) : m_fileName(std::move(fileName)) {}

    const QString &FileName() const { return m_fileName; }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    int ReadInteger(const QString &section, const QString &key, int def) const;
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    // The names of the file's sections, in their order.
    QStringList ReadSections() const;

    // Each throws EPlatformError "<file> に書き込めません" when the file cannot be written.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);

    // Keys gathered to be written together by Write().
    class Batch
    {
    public:
        void WriteString(const QString &section, const QString &key, const QString &value);
        void WriteInteger(const QString &section, const QString &key, int value);
        void WriteBool(const QString &section, const QString &key, bool value);

    private:
        friend class TIniFile;
        struct Entry
        {
            QString section;
            QString key;
            QString value;
        };
        QList<Entry> m_entries;
    };

    // Writes the batch's keys in their order: the file ends as writing them one by one would
    // leave it, but is replaced (and waited for on the disk) once rather than once per key.
    // Throws as the single writes do; the file is then as it was.
    void Write(const Batch &batch);

    // Every write is already on disk; kept for the shutdown step that releases the file.
    void UpdateFile() {}

private:
    QString m_fileName;
};
