#pragma once
// The copy an update keeps of the instrument's firmware before its first
// erase ([Flash] BackupBeforeUpdate, update --backup): read as the read
// command reads it, when the pins reach the part and its executive
// answers, into the state folder's firmware/ as
// TMV480Z_FIRMWARE_<version>_<serial>_<stamp>.txt. update --firmware with
// that file puts the instrument back.
#include <QString>

struct TUpdatePlan;
class TUpdateRun;

// [Flash] BackupBeforeUpdate: 0 no copy, 1 a copy when it can be made (an
// update goes on without one), 2 no update without a copy.
enum TUpdBackup : int { UPD_BACKUP_NONE = 0, UPD_BACKUP_WHEN_POSSIBLE = 1, UPD_BACKUP_REQUIRED = 2 };

// <state folder>/Korvanite/firmware/
QString FW_BackupFolder();
// The copy the plan's options ask for: the file made, or empty. A copy that
// is required and cannot be made, or a stop, fails the run.
QString FW_BackupBeforeUpdate(const TUpdatePlan &plan, TUpdateRun &run);
