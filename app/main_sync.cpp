// Files that reach the memo's folder from elsewhere (another machine through a sync engine,
// another program): seen as they land and handed to the keeper of memo.txt, the user told of
// what was merged.
#include "main.h"

#include "folderwatch.h"
#include "inifile.h"
#include "linemerge.h"
#include "machinesettings.h"
#include "memogenerations.h"
#include "memostore.h"
#include "notifyicon.h"
#include "platformerror.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// A burst of changes in the folder (a sync engine's temporary file and rename, the memo's own
// backup copy and save) is looked at once, this long after the last of them.
constexpr int FolderQuietMs = 300;

} // namespace

void TMainForm::WatchMemoFolder()
{
    new FolderWatch(HomeDir, FolderQuietMs, [this] {
        m_store->FolderChanged();
        KeepMachineSettings();
    }, m_store);
}

void TMainForm::KeepMachineSettings()
{
    if (!IniFile)
        return;
    // A settings file that cannot be written keeps its copies for the next look; the next
    // settings write reports it.
    try {
        MachineSettings::Keep(*IniFile, HomeDir,
                              MachineSettings::RecordFile(MemoGenerations::Dir(HomeDir)),
                              ThisMachine());
    } catch (const EPlatformError &) {
    }
}

void TMainForm::TellChangesMerged(int changes, bool conflicted)
{
    QString message = u"他の端末での変更（%1 件）をメモに取り込みました。"_s.arg(changes);
    if (conflicted)
        message += u"両方で変更された行は「%1」の後に残しています。"_s.arg(
            QString::fromUtf16(LineMerge::BlockBegin));
    // Also on the error stream, for a desktop without notifications and for the log.
    std::fprintf(stderr, "velmora: notice: %s\n", qUtf8Printable(message));
    std::fflush(stderr);
    ShowBalloon(TrayIconData, u"Velmora"_s, message);
}
