#pragma once

#include <QString>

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

// The start-up read: the seventeen keys in the file's order, each with its default.
void ReadMemoSettings(const TIniFile &ini, TMemoSettings &settings);

// The write of all settings, in the same order, as one replacement of the file. A refused
// write throws and leaves the file as it was.
void WriteMemoSettings(TIniFile &ini, const TMemoSettings &settings);
