// Opening the settings dialog from the memo window.
#include "main.h"

#include "cfg.h"

#include <QPlainTextEdit>

void TMainForm::BtnClick()
{
    // The dialog is made on its first opening, hidden and at its designed place, and then
    // lives to the end of the program. Its OK applies and writes what it holds.
    if (!CFGForm) {
        CFGForm = new TCFGForm;
        CFGForm->OnOK = [this] { Update_Setting(true); };
    }

    // The geometry as the window has it now, everything else as the settings hold it.
    TMemoSettings shown = MemoSettings;
    shown.W = Memo->width();
    shown.H = Memo->height();
    shown.Top = y();
    shown.Left = x();
    CFGForm->Fill(shown);
    m_shownInDialog = shown;

    // A dialog already shown stays where it is, neither raised nor activated: show() on a
    // visible widget does nothing.
    CFGForm->show();
}
