#pragma once

class TCFGForm;

// What assistive technology is told of the settings dialog: a dialog named by its caption,
// each numeric field and the font list named after the labels that stand for it, each label
// the buddy of the control it sits before. The captions themselves stay as they are.
void MakeAccessible(TCFGForm *form);
