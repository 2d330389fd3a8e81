#pragma once
// The update job behind the update button and `korvanite-cli update`:
// live through the running firmware's flash service, or in circuit
// (PRIME / RECOVERY), then the application through the boot loader, then
// the proof of what was written.
#include "device/link_identity.h"
#include "firmware/update_plan.h"
#include "firmware/update_state.h"

#include <QString>
#include <cstdint>

struct TUPD_RESULT {
  QString mode = QStringLiteral("NONE"); // LIVE, PRIME, RECOVERY, RESUME or NONE
  bool ok = false;
  int32_t code = 0;
  QString message;
  TUpdVerified verified = TUpdVerified::None;
  QString deviceVersion; // before the run; empty when the instrument did not answer
  QString imageVersion;
  QString deviceSerial; // six digits; empty when the instrument did not answer
  QString backupFile;   // the copy made before the first erase; empty when none
  // A dry run: the mode that would run, the rows it would write and the
  // estimate; nothing was written.
  bool dryRun = false;
  int plannedRows = 0;
  uint64_t estimateSeconds = 0;
};

// Runs inline in busy mode; returns once the user acknowledged the result
// (the shell's OK). Nothing to write (no firmware at all) is not a success.
// control, when given, carries the front end's stop request and receives
// the run's progress.
TUPD_RESULT updateFirmware(const TUpdateOptions &options = UPD_ReadOptions(),
                           TUpdateControl *control = nullptr);
// Restarts the instrument through its reset line and hands the CBUS pins
// back as inputs.
void UPD_ResetPulse();

// What every run that meets an instrument reads first: the port purged,
// the identity read twice and the second kept (empty version: no answer).
struct TUpdInstrument {
  TDEVICE_INFO identity;
  QString serial; // six digits; empty when the instrument did not answer
};
TUpdInstrument UPD_ReadInstrument();
// The memo's line of it for the jobs that write nothing; none when the
// instrument did not answer.
void UPD_LogInstrument(const TUpdInstrument &instrument);
