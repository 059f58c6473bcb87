#pragma once

// The memo window and the settings dialog as the program builds them, for the dialog's tests.
// The test programs move the program's folder into a temporary folder (HomeSandbox), so the
// settings file the memo writes there is their own.
#include "../support/scratchfiles.h"

#include "cfg.h"
#include "inifile.h"
#include "main.h"
#include "memosettings.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <limits>

namespace CfgFormFixture {

inline QString iniPath() { return HomeDir + QStringLiteral("setting.ini"); }

inline QByteArray iniBytes() { return ScratchFiles::readBytes(iniPath()); }

// A key of the settings file, or the smallest integer when it is not there.
inline int iniInteger(const QString &section, const QString &key)
{
    return TIniFile(iniPath()).ReadInteger(section, key, std::numeric_limits<int>::min());
}

// The memo window, shown, as the entry routine makes it; the dialog comes with its first
// opening.
inline void createForms()
{
    new TMainForm;
    MainForm->show();
}

inline void destroyForms()
{
    delete CFGForm;
    delete MainForm;
}

// A fresh settings file, applied, with the dialog hidden.
inline void resetForms()
{
    if (CFGForm)
        CFGForm->hide();
    QFile::remove(iniPath());
    ReadMemoSettings(*IniFile, MemoSettings);
    MainForm->Update_Setting(false);
}

// Opens the dialog from the active memo window, as a click on its button does, and gives the
// dialog the focus. (Offscreen, a hidden window stays the focus window: activating the memo
// first makes the dialog's activation a real change.)
[[nodiscard]] inline bool openAndActivate()
{
    MainForm->activateWindow();
    if (!QTest::qWaitFor([] { return QApplication::activeWindow() == MainForm; }))
        return false;
    MainForm->BtnClick();
    CFGForm->activateWindow();
    return QTest::qWaitFor([] { return QApplication::activeWindow() == CFGForm; });
}

// The dialog's control that holds the focus (an editable combo box focuses its line edit).
inline QString focusedControl()
{
    QWidget *widget = QApplication::focusWidget();
    while (widget && widget->parentWidget() != CFGForm)
        widget = widget->parentWidget();
    return widget ? widget->objectName() : QString();
}

} // namespace CfgFormFixture
