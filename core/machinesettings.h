#pragma once

#include <QString>

class TIniFile;

// Each machine's own place and size in a setting.ini that several machines share (a memo
// folder kept in sync), through the sync engine's choices between two versions of the file.
// A machine keeps what it last wrote into its own section ([Setting.<machine>]) in a file of
// its own, in the local state folder that no engine shares, and puts it back whenever the
// shared file lost it.
namespace MachineSettings {

// The file that keeps this machine's own section, in the local state folder `stateDir`; none
// (empty) without a state folder.
QString RecordFile(const QString &stateDir);

// Notes `machine`'s own section as `ini` holds it now, after this machine wrote it.
void Record(const TIniFile &ini, const QString &recordFile, const QString &machine);

// Puts `machine`'s own section back into `ini` where it differs from the record, and takes in
// the sync engines' conflict copies of setting.ini in `folder`: the sections of other machines
// that `ini` lacks; then removes the copies. Writes `ini` only when something differs; throws
// as TIniFile::Write, and the copies stay then.
void Keep(TIniFile &ini, const QString &folder, const QString &recordFile,
          const QString &machine);

} // namespace MachineSettings
