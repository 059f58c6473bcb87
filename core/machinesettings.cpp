/*
 * Keeps a window place and size for each machine in an ini file that several machines write, in
 * sections named "Setting." plus a machine part beside the common "Setting" section.
 * ChooseGeometry picks between the two when settings are read. Record copies this machine's
 * section to a separate file, and Keep uses that file and the conflict copies to put back sections
 * or values the ini has lost. After this machine saves a new place, Record has to run before the
 * next Keep, or Keep writes the old place back.
 */
#include "machinesettings.h"

#include "conflictcopy.h"
#include "inifile.h"
#include "memodir.h"
#include "memosettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace MachineSettings {

namespace {

// The keys each machine keeps a value of its own for: the window's place and size.
QStringList MachineKeys()
{
    QStringList keys;
    for (const MemoSettingsModel::Setting &setting : MemoSettingsModel::All()) {
        if (setting.perMachine)
            keys << QString(setting.key);
    }
    return keys;
}

QString MachineSectionOf(const QString &machine)
{
    return MachineSection(QLatin1StringView("Setting"), machine);
}

bool HasSection(const QStringList &sections, const QString &name)
{
    return sections.contains(name, Qt::CaseInsensitive);
}

bool IsMachineSection(const QString &section)
{
    // The dot keeps the common "Setting" section itself from counting as a machine's.
    return section.startsWith(u"Setting."_s, Qt::CaseInsensitive);
}

// The place and size a section holds, as its values stand; none unless it holds all of them.
std::optional<QStringList> GeometryOf(const TIniFile &ini, const QString &section)
{
    QStringList values;
    for (const QString &key : MachineKeys()) {
        QString value = ini.ReadString(section, key, QString());
        // A null string means the key is absent; an empty value still counts as held.
        if (value.isNull())
            return std::nullopt;
        values << std::move(value);
    }
    return values;
}

} // namespace

// Values in the common section are replaced only when they equal, as strings, another machine's
// complete set. If "Setting" and "Setting.B" hold the same values, machine A takes those of
// "Setting.A"; if no other section matches, `s` stays as it is.
void ChooseGeometry(const TIniFile &ini, TMemoSettings &s, const QString &machine)
{
    const QString own = MachineSectionOf(machine);
    if (own.isEmpty())
        return;
    const std::optional<QStringList> shared = GeometryOf(ini, u"Setting"_s);
    if (!shared)
        return;
    const QStringList sections = ini.ReadSections();
    const bool anotherApplied = std::any_of(sections.cbegin(), sections.cend(),
                                            [&](const QString &section) {
        return IsMachineSection(section) && section.compare(own, Qt::CaseInsensitive) != 0
               && GeometryOf(ini, section) == shared;
    });
    if (!anotherApplied)
        return;
    for (const MemoSettingsModel::Setting &setting : MemoSettingsModel::All()) {
        // Only integers are per machine: the window's place and size.
        const auto *i = std::get_if<MemoSettingsModel::IntSetting>(&setting.value);
        if (setting.perMachine && i)
            s.*i->field = ini.ReadInteger(own, setting.key, s.*i->field);
    }
}

QString RecordFile(const QString &stateDir)
{
    // An empty path turns the record off: Record returns early and Keep finds no such file.
    return stateDir.isEmpty() ? QString() : QDir(stateDir).filePath(u"own-setting.ini"_s);
}

void Record(const TIniFile &ini, const QString &recordFile, const QString &machine)
{
    const QString own = MachineSectionOf(machine);
    if (own.isEmpty() || recordFile.isEmpty() || !MakeMemoDir(QFileInfo(recordFile).path()))
        return;
    TIniFile record(recordFile);
    TIniFile::Batch batch;
    bool any = false;
    for (const QString &key : MachineKeys()) {
        const QString value = ini.ReadString(own, key, QString());
        if (!value.isNull()) {
            batch.WriteString(own, key, value);
            any = true;
        }
    }
    // With no values to copy, an earlier record stays untouched for Keep to restore from.
    if (!any)
        return;
    try {
        record.Write(batch);
    } catch (const std::exception &) {
        // Without the record this machine's place is only as safe as the shared file.
    }
}

void Keep(TIniFile &ini, const QString &folder, const QString &recordFile,
          const QString &machine)
{
    const QString own = MachineSectionOf(machine);
    const QStringList keys = MachineKeys();
    const QStringList sections = ini.ReadSections();
    TIniFile::Batch batch;
    bool any = false;

    QStringList copies;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (!ConflictCopy::IsCopyOfSettings(name))
            continue;
        copies << dir.filePath(name);
        const TIniFile copy(dir.filePath(name));
        for (const QString &section : copy.ReadSections()) {
            // A section the ini already has wins over the copy's, and this machine's own comes
            // from the record below.
            if (!IsMachineSection(section)
                || section.compare(own, Qt::CaseInsensitive) == 0 || HasSection(sections, section))
                continue;
            for (const QString &key : keys) {
                const QString value = copy.ReadString(section, key, QString());
                if (!value.isNull()) {
                    batch.WriteString(section, key, value);
                    any = true;
                }
            }
        }
    }

    if (!own.isEmpty() && QFileInfo::exists(recordFile)) {
        const TIniFile record(recordFile);
        for (const QString &key : keys) {
            const QString kept = record.ReadString(own, key, QString());
            // The record wins over the ini here, but equal values are left out so that an
            // unchanged file isn't written.
            if (!kept.isNull() && ini.ReadString(own, key, QString()) != kept) {
                batch.WriteString(own, key, kept);
                any = true;
            }
        }
    }
    if (any)
        ini.Write(batch);
    // Removal comes after the write: if that throws, the copies remain for another attempt. Copies
    // that added nothing are removed too.
    for (const QString &copy : copies)
        QFile::remove(copy);
}

} // namespace MachineSettings
