#pragma once

#include <QLatin1StringView>
#include <QString>

#include <span>
#include <variant>

class TIniFile;

// The seventeen settings of the memo window, in their order of declaration.
struct TMemoSettings
{
    int Top = 0;
    int Left = 0;
    int W = 0;
    int H = 0;
    int BG_R = 0;
    int BG_G = 0;
    int BG_B = 0;
    int FT_R = 0;
    int FT_G = 0;
    int FT_B = 0;
    int FT_SIZE = 0;
    int SAVE = 0;
    bool SCY = false;
    bool SCT = false;
    bool CBV = false;
    bool EBV = false;
    QString FT_NAME;

    bool operator==(const TMemoSettings &) const = default;
};

// The settings model: each setting once, with everything the program needs to know of it.
namespace MemoSettingsModel {

// An integer; the settings dialog clamps it to `min`..`max` (the file may hold any 32-bit
// value; the window's place and size are kept on the screen by ClipToScreen instead).
struct IntSetting
{
    int TMemoSettings::*field;
    int def;
    int min;
    int max;
};

struct BoolSetting
{
    bool TMemoSettings::*field;
    bool def;
};

struct TextSetting
{
    QString TMemoSettings::*field;
    const char16_t *def;
};

struct Setting
{
    // The setting's short name; its control in the settings dialog is this name with the
    // prefix of the control's kind (Edt_W, Chk_SCY, Box_FT_NAME).
    QLatin1StringView name;
    QLatin1StringView section;
    QLatin1StringView key;
    std::variant<IntSetting, BoolSetting, TextSetting> value;
    // The window's place and size: each machine also keeps its own (MachineSection), as
    // screens differ; the shared section holds the one last applied on any machine.
    bool perMachine = false;
};

// Every setting, in the order of setting.ini: the order in which they are read and written.
std::span<const Setting> All();

} // namespace MemoSettingsModel

// The start-up read: every key in the file's order, each with its default.
void ReadMemoSettings(const TIniFile &ini, TMemoSettings &settings);

// The section that holds a machine's own value of a per-machine setting of `section`:
// "[Setting.<machine>]", which the Windows program never reads. Empty for no machine name.
QString MachineSection(QLatin1StringView section, const QString &machine);
// This machine's name as the sections take it: its host name without brackets or blanks.
QString ThisMachine();

// The write of all settings, in the same order, as one replacement of the file; then the
// per-machine ones also into `machine`'s own section (none for no machine name). A refused
// write throws and leaves the file as it was.
void WriteMemoSettings(TIniFile &ini, const TMemoSettings &settings,
                       const QString &machine = QString());
