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

    // Every field as the settings hold it, the geometry too: where the window manager put
    // the window where it was told, that is the window's geometry anyway, and where a
    // compositor placed it elsewhere, one OK must not write that place over the user's.
    CFGForm->Fill(MemoSettings);

    // A dialog already shown stays where it is, neither raised nor activated: show() on a
    // visible widget does nothing.
    CFGForm->show();
}
