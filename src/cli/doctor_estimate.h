#pragma once
// What the adapter's time per transfer makes of the in-circuit modes' work
// (doctor --measure).
#include <QString>
#include <cstdint>
#include <vector>

struct TModeEstimate {
  QString mode; // "RECOVERY", "PRIME", "IMAGE CHECK", "READ" (the carried firmware read back)
  uint64_t transfers = 0;
  double seconds = 0;
};

// The in-circuit work of each mode for the firmware and executive the tool
// carries, at msPerTransfer; empty, with why, when an image is missing.
std::vector<TModeEstimate> CLI_InCircuitEstimates(double msPerTransfer, QString &why);
