#pragma once

#include <QString>

// The memo's files in HomeDir, as the program forms their paths (main_memo.cpp).
QString MemoPath();
QString BackupPath();
