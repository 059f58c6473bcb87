/*
 * Carries the memo window's settings between a TMemoSettings and an ini file, one function for
 * each direction. The two are tied together only by the section and key names spelled out in both,
 * so a setting that is added, renamed or moved has to change in each.
 */
#include "memosettings.h"

#include "inifile.h"

using namespace Qt::StringLiterals;

// Assigns every field, so nothing the caller had in `s` survives. The defaults given here, not the
// zeros in TMemoSettings, decide how a memo without stored settings looks: 250 by 250, black on
// white.
void ReadMemoSettings(const TIniFile &ini, TMemoSettings &s)
{
    s.Top = ini.ReadInteger(u"Setting"_s, u"TOP"_s, 100);
    s.Left = ini.ReadInteger(u"Setting"_s, u"LEFT"_s, 500);
    s.W = ini.ReadInteger(u"Setting"_s, u"W"_s, 250);
    s.H = ini.ReadInteger(u"Setting"_s, u"H"_s, 250);
    // Each channel falls back by itself: a file with only R=0 under BG gives 0, 255, 255.
    s.BG_R = ini.ReadInteger(u"BG"_s, u"R"_s, 255);
    s.BG_G = ini.ReadInteger(u"BG"_s, u"G"_s, 255);
    s.BG_B = ini.ReadInteger(u"BG"_s, u"B"_s, 255);
    s.FT_R = ini.ReadInteger(u"FONT"_s, u"R"_s, 0);
    s.FT_G = ini.ReadInteger(u"FONT"_s, u"G"_s, 0);
    s.FT_B = ini.ReadInteger(u"FONT"_s, u"B"_s, 0);
    s.FT_SIZE = ini.ReadInteger(u"FONT"_s, u"SIZE"_s, 10);
    s.SCY = ini.ReadBool(u"BAR"_s, u"YOKO"_s, false);
    s.SCT = ini.ReadBool(u"BAR"_s, u"TATE"_s, false);
    s.CBV = ini.ReadBool(u"Setting"_s, u"CONF_Visible"_s, true);
    s.EBV = ini.ReadBool(u"Setting"_s, u"END_Visible"_s, true);
    s.FT_NAME = ini.ReadString(u"FONT"_s, u"NAME"_s, u"ＭＳ ゴシック"_s);
    s.SAVE = ini.ReadInteger(u"SAVE"_s, u"Interval"_s, 30);
}

// Fields that still hold their default are written too.
void WriteMemoSettings(TIniFile &ini, const TMemoSettings &s)
{
    // One replacement of the file for all keys: each replacement waits for the disk.
    TIniFile::Batch batch;
    batch.WriteInteger(u"Setting"_s, u"TOP"_s, s.Top);
    batch.WriteInteger(u"Setting"_s, u"LEFT"_s, s.Left);
    batch.WriteInteger(u"Setting"_s, u"W"_s, s.W);
    batch.WriteInteger(u"Setting"_s, u"H"_s, s.H);
    batch.WriteInteger(u"BG"_s, u"R"_s, s.BG_R);
    batch.WriteInteger(u"BG"_s, u"G"_s, s.BG_G);
    batch.WriteInteger(u"BG"_s, u"B"_s, s.BG_B);
    batch.WriteInteger(u"FONT"_s, u"R"_s, s.FT_R);
    batch.WriteInteger(u"FONT"_s, u"G"_s, s.FT_G);
    batch.WriteInteger(u"FONT"_s, u"B"_s, s.FT_B);
    batch.WriteInteger(u"FONT"_s, u"SIZE"_s, s.FT_SIZE);
    batch.WriteBool(u"BAR"_s, u"YOKO"_s, s.SCY);
    batch.WriteBool(u"BAR"_s, u"TATE"_s, s.SCT);
    batch.WriteBool(u"Setting"_s, u"CONF_Visible"_s, s.CBV);
    batch.WriteBool(u"Setting"_s, u"END_Visible"_s, s.EBV);
    batch.WriteString(u"FONT"_s, u"NAME"_s, s.FT_NAME);
    batch.WriteInteger(u"SAVE"_s, u"interval"_s, s.SAVE);
    // Until here the values are only gathered in the batch. Nothing catches a failure, so it
    // reaches the caller.
    ini.Write(batch);
}
