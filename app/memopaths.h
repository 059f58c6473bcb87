#pragma once

#include <QString>

class QPlainTextEdit;

// The memo's files in HomeDir and the memo's text (main_memo.cpp).
QString MemoPath();
QString BackupPath();
// The memo's whole text, lines separated by '\n'.
QString MemoText(const QPlainTextEdit *memo);
