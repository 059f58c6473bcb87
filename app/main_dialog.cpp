// Opening the settings dialog from the memo window.
#include "main.h"

#include "UnitTDKNumEdit.h"
#include "cfg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QPlainTextEdit>

void TMainForm::BtnClick()
{
    // The dialog is made on its first opening, hidden and at its designed place, and then
    // lives to the end of the program.
    if (!CFGForm)
        CFGForm = new TCFGForm;
    TCFGForm &form = *CFGForm;

    // The geometry as the window has it now; every field clamps what it is given, so the
    // dialog shows in-range values even where the window or the settings hold others.
    form.Edt_W->setValue(Memo->width());
    form.Edt_H->setValue(Memo->height());
    form.Edt_Top->setValue(y());
    form.Edt_Left->setValue(x());
    form.Edt_BG_R->setValue(MemoSettings.BG_R);
    form.Edt_BG_G->setValue(MemoSettings.BG_G);
    form.Edt_BG_B->setValue(MemoSettings.BG_B);
    form.Edt_FT_R->setValue(MemoSettings.FT_R);
    form.Edt_FT_G->setValue(MemoSettings.FT_G);
    form.Edt_FT_B->setValue(MemoSettings.FT_B);
    form.Edt_FT_SIZE->setValue(MemoSettings.FT_SIZE);
    form.Chk_SCT->setChecked(MemoSettings.SCT);
    form.Chk_SCY->setChecked(MemoSettings.SCY);
    // The font list is read at each opening, not at start-up, which it would slow down; the
    // name is shown as the settings hold it, also when no installed font has it.
    form.Box_Font->clear();
    form.Box_Font->addItems(TCFGForm::ScreenFonts());
    form.Box_Font->setEditText(MemoSettings.FT_NAME);
    // The box's inline completion takes Enter on a fully selected text (as entering the box
    // with Tab leaves it) to accept its current completion; left at an empty prefix, that is
    // the first font of the list, which would replace the name unasked.
    form.Box_Font->completer()->setCompletionPrefix(MemoSettings.FT_NAME);
    form.Chk_CBV->setChecked(MemoSettings.CBV);
    form.Chk_EBV->setChecked(MemoSettings.EBV);
    form.Edt_SAVE->setValue(MemoSettings.SAVE);

    // A dialog already shown stays where it is, neither raised nor activated: show() on a
    // visible widget does nothing.
    form.show();
}
