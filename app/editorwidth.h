#pragma once

class QPlainTextEdit;

// Qt's plain-text editor lays out its whole document again whenever its width changes,
// making a layout for every line it holds (some three hundred bytes each, kept for as long as
// the line is). A hidden editor learns its width only when it is first shown, so a text set
// before that has every line laid out at the show. Given its width first, the editor lays
// out a text's lines only as they come into view. Call before setting a large text into a
// hidden editor whose size is already its own.
void TakeWidthNow(QPlainTextEdit *editor);
