#pragma once

#include <QString>

// Where the memo's three files (memo.txt, backup.txt, setting.ini) live. A portable install,
// the folder ./run makes, keeps them beside the program; a program installed into the system
// (a build with VELMORA_SYSTEM_INSTALL, as the Debian package is) keeps them in the user's data
// folder, whoever runs it. The build decides, never the place the program was copied to, so
// `velmora --help` always names the same folder for the same program.
enum class MemoPlace {
    BesideProgram,
    UserDataFolder,
};

// Set once by the entry routine; the memo window and its tests follow it.
void SetMemoPlace(MemoPlace place);
MemoPlace CurrentMemoPlace();

// The memo folder for PLACE, ending with its delimiter: the folder of EXENAME, or "velmora" in
// the XDG data home (XDGDATAHOME when it is an absolute path, else HOME/.local/share).
QString MemoDirFor(MemoPlace place, const QString &exeName, const QString &xdgDataHome,
                   const QString &home);

// The user's home folder: HOME when it is an absolute path, else the one the user database
// names; empty when neither does (never the root folder that QDir::homePath falls back to).
QString HomeFolder();

// This program's memo folder, from its own file and environment. An existing user data folder
// is named by its canonical path, as the program's own folder is, so that the single-instance
// rule sees one folder under one name.
QString MemoDir();

// Creates DIR and its missing parents with mode 0700 (the XDG rule for data folders); folders
// that exist keep their mode. True when DIR exists afterwards.
bool MakeMemoDir(const QString &dir);
