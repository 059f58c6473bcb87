/*
 * Moves the memo's settings between a TMemoSettings and the ini file, driven by one table that
 * ties each field to its section, key and default. Reading and writing both walk that table
 * through All(), and the type held in an entry's variant picks the matching call on the file.
 * Reading uses the shared sections alone. Writing gathers everything in one batch and adds a
 * second copy of the per-machine entries under a section named after the machine.
 */
#include "memosettings.h"

#include "inifile.h"

#include <QSysInfo>

#include <array>

using namespace Qt::StringLiterals;

namespace MemoSettingsModel {

namespace {

using L = QLatin1StringView;
using S = TMemoSettings;

// The key of the interval is read as "Interval" and written as "interval", which the
// case-blind names of the file make the same key: an existing one keeps its letters.
const std::array<Setting, 17> settings = {{
    {L("Top"), L("Setting"), L("TOP"), IntSetting{&S::Top, 100, 0, 2000}, true},
    {L("Left"), L("Setting"), L("LEFT"), IntSetting{&S::Left, 500, 0, 2000}, true},
    {L("W"), L("Setting"), L("W"), IntSetting{&S::W, 250, 100, 1000}, true},
    {L("H"), L("Setting"), L("H"), IntSetting{&S::H, 250, 100, 1000}, true},
    {L("BG_R"), L("BG"), L("R"), IntSetting{&S::BG_R, 255, 0, 255}},
    {L("BG_G"), L("BG"), L("G"), IntSetting{&S::BG_G, 255, 0, 255}},
    {L("BG_B"), L("BG"), L("B"), IntSetting{&S::BG_B, 255, 0, 255}},
    {L("FT_R"), L("FONT"), L("R"), IntSetting{&S::FT_R, 0, 0, 255}},
    {L("FT_G"), L("FONT"), L("G"), IntSetting{&S::FT_G, 0, 0, 255}},
    {L("FT_B"), L("FONT"), L("B"), IntSetting{&S::FT_B, 0, 0, 255}},
    {L("FT_SIZE"), L("FONT"), L("SIZE"), IntSetting{&S::FT_SIZE, 10, 1, 100}},
    {L("SCY"), L("BAR"), L("YOKO"), BoolSetting{&S::SCY, false}},
    {L("SCT"), L("BAR"), L("TATE"), BoolSetting{&S::SCT, false}},
    {L("CBV"), L("Setting"), L("CONF_Visible"), BoolSetting{&S::CBV, true}},
    {L("EBV"), L("Setting"), L("END_Visible"), BoolSetting{&S::EBV, true}},
    {L("FT_NAME"), L("FONT"), L("NAME"), TextSetting{&S::FT_NAME, u"ＭＳ ゴシック"}},
    {L("SAVE"), L("SAVE"), L("interval"), IntSetting{&S::SAVE, 30, 1, 5000}},
}};

} // namespace

std::span<const Setting> All()
{
    // The span views an array of static lifetime, so a caller may keep it.
    return settings;
}

} // namespace MemoSettingsModel

using namespace MemoSettingsModel;

void ReadMemoSettings(const TIniFile &ini, TMemoSettings &s)
{
    for (const Setting &setting : All()) {
        const QString section = setting.section;
        const QString key = setting.key;
        // The variant's type picks the call, here and in AddToBatch: a type added to the variant
        // needs a branch in both, or its settings are silently passed over.
        if (const auto *i = std::get_if<IntSetting>(&setting.value))
            s.*i->field = ini.ReadInteger(section, key, i->def);
        else if (const auto *b = std::get_if<BoolSetting>(&setting.value))
            s.*b->field = ini.ReadBool(section, key, b->def);
        else if (const auto *t = std::get_if<TextSetting>(&setting.value))
            s.*t->field = ini.ReadString(section, key, QString::fromUtf16(t->def));
    }
}

namespace {

void AddToBatch(TIniFile::Batch &batch, const QString &section, const Setting &setting,
                const TMemoSettings &s)
{
    const QString key = setting.key;
    if (const auto *i = std::get_if<IntSetting>(&setting.value))
        batch.WriteInteger(section, key, s.*i->field);
    else if (const auto *b = std::get_if<BoolSetting>(&setting.value))
        batch.WriteBool(section, key, s.*b->field);
    else if (const auto *t = std::get_if<TextSetting>(&setting.value))
        batch.WriteString(section, key, s.*t->field);
}

} // namespace

QString MachineSection(QLatin1StringView section, const QString &machine)
{
    // An empty result makes WriteMemoSettings skip the machine's copy; otherwise "Setting" and
    // "PC1" give "Setting.PC1".
    return machine.isEmpty() ? QString() : section + u'.' + machine;
}

QString ThisMachine()
{
    QString name = QSysInfo::machineHostName();
    // A bracket could end the section's header early, so "my [old] pc" becomes "myoldpc"; a name
    // left empty gets no section of its own.
    name.removeIf([](QChar c) { return c == u'[' || c == u']' || c.isSpace() || !c.isPrint(); });
    return name;
}

void WriteMemoSettings(TIniFile &ini, const TMemoSettings &s, const QString &machine)
{
    // One replacement of the file for all keys: each replacement waits for the disk.
    TIniFile::Batch batch;
    for (const Setting &setting : All())
        AddToBatch(batch, setting.section, setting, s);
    // With machine "PC1" a W of 300 is written twice, under Setting and under Setting.PC1: 17
    // entries and 4 copies in all.
    for (const Setting &setting : All()) {
        const QString own = MachineSection(setting.section, machine);
        if (setting.perMachine && !own.isEmpty())
            AddToBatch(batch, own, setting, s);
    }
    ini.Write(batch);
}
