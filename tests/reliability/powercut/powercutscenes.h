#pragma once

// The saves the power-cut test runs in its child process (on the power-cut disk), with the
// texts they write and the places of one run.

#include "memosettings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace PowerCut {

// The files of one run: the memo's folder, the older versions' folder, the model.
struct Place
{
    QString folder, state, side;
    // Where memo.txt's target lies when it is a symbolic link into another folder; none else.
    QString elsewhere = {};
    // The older versions' folder lies in a folder of its own, which the first save makes.
    QString stateParent() const;
    QStringList watched() const
    {
        QStringList folders{folder, stateParent(), state};
        if (!elsewhere.isEmpty())
            folders << elsewhere;
        return folders;
    }
    QString memo() const { return folder + QStringLiteral("/memo.txt"); }
    QString backup() const { return folder + QStringLiteral("/backup.txt"); }
    QString settings() const { return folder + QStringLiteral("/setting.ini"); }
};

// The memo's texts in order: memo.txt at the start, the two ticks' texts, the end's.
QStringList MemoTexts();
// A text as memo.txt holds it.
QByteArray Bytes(const QString &text);
// MemoTexts, as memo.txt holds them.
QList<QByteArray> MemoVersions();
// backup.txt at the start, older than memo.txt.
QByteArray OldBackup();
// setting.ini at the start.
QByteArray OldSettings();
// The settings each write of the settings scene writes, from 1.
TMemoSettings SettingsVersion(int version);

// Runs a scene in this process: `arguments` are "child", the scene, and the place's folder,
// state and side. Its exit code; what it did so far is noted in the side folder ("progress":
// the number of saves done).
int RunChild(const QStringList &arguments);

} // namespace PowerCut
