// Applying the settings to the memo window.
#include "main.h"

#include "UnitTDKNumEdit.h"
#include "cfg.h"
#include "inifile.h"
#include "screensize.h"
#include "settingslogic.h"
#include "timer.h"

#include <QCheckBox>
#include <QComboBox>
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
    // 1. Only from the dialog's OK: take every setting from it. A field still being typed in
    // gives its current value, which it keeps clamped to its range while the text changes.
    // The dialog exists only once opened; before that there is nothing to take.
    if (FromDialog && CFGForm) {
        MemoSettings.W = CFGForm->Edt_W->Value();
        MemoSettings.H = CFGForm->Edt_H->Value();
        MemoSettings.Top = CFGForm->Edt_Top->Value();
        MemoSettings.Left = CFGForm->Edt_Left->Value();
        MemoSettings.BG_R = CFGForm->Edt_BG_R->Value();
        MemoSettings.BG_G = CFGForm->Edt_BG_G->Value();
        MemoSettings.BG_B = CFGForm->Edt_BG_B->Value();
        MemoSettings.FT_R = CFGForm->Edt_FT_R->Value();
        MemoSettings.FT_G = CFGForm->Edt_FT_G->Value();
        MemoSettings.FT_B = CFGForm->Edt_FT_B->Value();
        MemoSettings.FT_SIZE = CFGForm->Edt_FT_SIZE->Value();
        MemoSettings.SCY = CFGForm->Chk_SCY->isChecked();
        MemoSettings.SCT = CFGForm->Chk_SCT->isChecked();
        MemoSettings.CBV = CFGForm->Chk_CBV->isChecked();
        MemoSettings.EBV = CFGForm->Chk_EBV->isChecked();
        MemoSettings.FT_NAME = CFGForm->Box_Font->currentText();
        MemoSettings.SAVE = CFGForm->Edt_SAVE->Value();
    }

    // 2.-4. Measure the screen and clip the position, then the size, to it.
    ClipToScreen(MemoSettings, GetScreenSize(1), GetScreenSize(2));

    // 5. The window's position and size. The memo fills the client area, and takes its new
    // size now, even while the window is hidden: the buttons are placed from it below.
    const QRect bounds = WindowBounds(MemoSettings);
    move(bounds.topLeft());
    resize(bounds.size());
    Memo->setGeometry(rect());

    // 6. Colours and font of the memo.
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

    // 7. The autosave interval.
    Timer->SetInterval(AutosaveMilliseconds(MemoSettings.SAVE));

    // 8. The buttons' visibility.
    Btn->setVisible(MemoSettings.CBV);
    BtnE->setVisible(MemoSettings.EBV);

    // 9. The scroll bars.
    setScrollBars(Memo, MemoSettings.SCY, MemoSettings.SCT);

    // 10., 11. The buttons' places, from the memo's size, whether shown or not.
    Btn->move(Memo->width() - 80 - Btn->width(), Memo->height() - 20 - Btn->height());
    BtnE->move(Memo->width() - 20 - BtnE->width(), Memo->height() - 20 - BtnE->height());

    // 12. Write all settings.
    WriteMemoSettings(*IniFile, MemoSettings);
}

int TMainForm::GetScreenSize(int Kind)
{
    return Kind == 1 ? ScreenWidth() : ScreenHeight();
}
