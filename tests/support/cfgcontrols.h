/*
 * Looks up a control by object name and exact Qt type on every call, so no pointer outlives a
 * closed dialog here. If the dialog or the control is missing, qFatal ends the test program, and
 * callers need no null check.
 */
#pragma once

// The settings dialog's controls, found by their names (Edt_W, Chk_SCY, Box_Font, Btn_OK).

#include "UnitTDKNumEdit.h"
#include "cfg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace CfgControls {

template <typename Control>
Control *control(const char *name)
{
    Control *found = CFGForm ? CFGForm->findChild<Control *>(QLatin1StringView(name)) : nullptr;
    if (!found)
        qFatal("the settings dialog has no control %s", name);
    return found;
}

inline TDKNumEdit *field(const char *name) { return control<TDKNumEdit>(name); }
inline QCheckBox *check(const char *name) { return control<QCheckBox>(name); }
inline QPushButton *button(const char *name) { return control<QPushButton>(name); }
inline QComboBox *fontBox() { return control<QComboBox>("Box_Font"); }

} // namespace CfgControls
