#pragma once

// setting.ini as a fresh start writes it on a screen large enough that nothing is clipped.

#include <QByteArray>
#include <QString>

// "ＭＳ ゴシック" in CP932.
inline const QByteArray DefaultFaceCp932("\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e");

// With `machine`, the machine's own place and size follow at the end.
inline QByteArray DefaultSettingsFile(const QString &machine = QString())
{
    const QByteArray own = machine.isEmpty()
        ? QByteArray()
        : "[Setting." + machine.toUtf8() + "]\r\nTOP=100\r\nLEFT=500\r\nW=250\r\nH=250\r\n";
    return "[Setting]\r\nTOP=100\r\nLEFT=500\r\nW=250\r\nH=250\r\nCONF_Visible=1\r\n"
           "END_Visible=1\r\n[BG]\r\nR=255\r\nG=255\r\nB=255\r\n[FONT]\r\nR=0\r\nG=0\r\nB=0\r\n"
           "SIZE=10\r\nNAME="
           + DefaultFaceCp932
           + "\r\n[BAR]\r\nYOKO=0\r\nTATE=0\r\n[SAVE]\r\ninterval=30\r\n" + own;
}
