#pragma once

#include <QString>

class TIniFile;
struct TMemoSettings;

// Each machine's own place and size in a setting.ini that several machines share (a memo
// folder kept in sync). Every apply writes the place and size into [Setting], as on a single
// machine, and into the machine's own section [Setting.<machine>] too. At start-up a machine
// takes its own section only where [Setting] holds exactly what another machine's section
// holds: that machine applied last. Where [Setting] matches no other machine's section, this
// machine applied last or a person edited it, and [Setting] is taken.
// Through the sync engine's choices between two versions of the file, a machine keeps what it
// last wrote into its own section in a file of its own, in the local state folder that no
// engine shares, and puts it back whenever the shared file lost it.
namespace MachineSettings {

// The start-up choice: `settings` holds what the shared sections give; their place and size
// become `machine`'s own where [Setting] holds another machine's (the keys its own section
// has; an empty machine name takes nothing).
void ChooseGeometry(const TIniFile &ini, TMemoSettings &settings, const QString &machine);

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
