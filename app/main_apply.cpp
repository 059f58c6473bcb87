// Applying the settings to the memo window.
#include "main.h"

#include "cfg.h"
#include "inifile.h"
#include "machinesettings.h"
#include "memogenerations.h"
#include "screensize.h"
#include "settingslogic.h"
#include "timer.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QColor toQColor(int color)
{
    const Rgb parts = ColorParts(color);
    return QColor(parts.red, parts.green, parts.blue);
}

// The scroll bars of the Windows edit control: with a horizontal bar the lines no longer
// wrap but scroll sideways.
void setScrollBars(QPlainTextEdit *memo, bool horizontal, bool vertical)
{
    memo->setLineWrapMode(horizontal ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    memo->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn
                                                  : Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// Keeps a font size that a font can be drawn at: sizes of 0 and below leave it as it is, and
// very large ones (only a hand-edited file has them) stop where glyphs still fit in memory.
void setPointSize(QFont &font, int size)
{
    constexpr int largest = 1000;
    if (size > 0)
        font.setPointSize(qMin(size, largest));
}

} // namespace

void TMainForm::Update_Setting(bool FromDialog)
{
    // Only from the dialog's OK: every setting as the dialog holds it. The dialog exists
    // only once opened; before that there is nothing to take.
    if (FromDialog && CFGForm)
        CFGForm->Read(MemoSettings);

    // Measure the screen and clip the position, then the size, to it.
    ClipToScreen(MemoSettings, GetScreenSize(1), GetScreenSize(2));

    // The window's position and size, a fixed size that the window manager may not change.
    // The memo fills the client area, and takes its new size now, even while the window is
    // hidden: the buttons are placed from it below.
    const QRect bounds = WindowBounds(MemoSettings);
    move(bounds.topLeft());
    setFixedSize(bounds.size());
    Memo->setGeometry(rect());

    // Colours and font of the memo.
    QPalette palette = Memo->palette();
    palette.setColor(QPalette::Base, toQColor(RGB2COLOR(MemoSettings.BG_R, MemoSettings.BG_G,
                                                        MemoSettings.BG_B)));
    palette.setColor(QPalette::Text, toQColor(RGB2COLOR(MemoSettings.FT_R, MemoSettings.FT_G,
                                                        MemoSettings.FT_B)));
    Memo->setPalette(palette);
    QFont font = Memo->font();
    setPointSize(font, MemoSettings.FT_SIZE);
    if (!MemoSettings.FT_NAME.isEmpty())
        font.setFamily(FontFaceName(MemoSettings.FT_NAME));
    Memo->setFont(font);

    // The autosave interval.
    Timer->SetInterval(AutosaveMilliseconds(MemoSettings.SAVE));

    // The buttons' visibility.
    Btn->setVisible(MemoSettings.CBV);
    BtnE->setVisible(MemoSettings.EBV);

    // The scroll bars.
    setScrollBars(Memo, MemoSettings.SCY, MemoSettings.SCT);

    // The buttons' places, from the memo's size, whether shown or not.
    Btn->move(Memo->width() - 80 - Btn->width(), Memo->height() - 20 - Btn->height());
    BtnE->move(Memo->width() - 20 - BtnE->width(), Memo->height() - 20 - BtnE->height());

    // Write all settings, with the place and size as clipped, and this machine's place and
    // size into its own section too (see MachineSettings), which is also kept where no sync
    // engine can take it away.
    WriteMemoSettings(*IniFile, MemoSettings, ThisMachine());
    MachineSettings::Record(*IniFile, MachineSettings::RecordFile(MemoGenerations::Dir(HomeDir)),
                            ThisMachine());
}

int TMainForm::GetScreenSize(int Kind)
{
    return Kind == 1 ? ScreenWidth() : ScreenHeight();
}
