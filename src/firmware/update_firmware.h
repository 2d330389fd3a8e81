#pragma once
// The update job behind the update button and `korvanite-cli update`:
// live through the running firmware's flash service, or in circuit
// (PRIME / RECOVERY), then the application through the boot loader.
#include <QString>
#include <cstdint>

// Overrides of the [Flash] settings for one run; unset, the settings file
// decides.
struct TUPD_OPTIONS {
  int live = -1;         // Experimental
  int useExecutive = -1; // UseExecutive
  int debug = -1;        // Debug
};

struct TUPD_RESULT {
  QString mode = QStringLiteral("NONE"); // LIVE, PRIME, RECOVERY or NONE
  bool ok = false;
  int32_t code = 0;
  QString message;
};

// Runs inline in busy mode; returns once the user acknowledged the result
// (the shell's OK). Nothing to write (no firmware at all) is not a success.
TUPD_RESULT updateFirmware(const TUPD_OPTIONS &options = {});
// Restarts the instrument through its reset line and hands the CBUS pins
// back as inputs.
void UPD_ResetPulse();
