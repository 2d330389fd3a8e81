#pragma once
// doctor --measure: how long the attached adapter takes to change and to
// read its CBUS pins, and what that makes of the in-circuit modes' work.
#include <QString>
#include <cstdint>
#include <vector>

inline constexpr int DOC_MeasuredWrites = 1000;
inline constexpr int DOC_MeasuredReads = 100;
// Changes in flight when the queued way is timed.
inline constexpr int DOC_QueuedWindow = 8;

struct TAdapterTiming {
  double msPerWrite = 0; // one CBUS change, waited for
  double msPerRead = 0;  // one read of the pin levels
  // Both together, as the in-circuit writer mixes them: the figure the
  // estimates take.
  double msPerTransfer = 0;
};

// Through the programmer's pins on the open port: only the LED line
// moves, reset stays driven released, PGC and PGD stay as they were; the
// mask found is written back at the end. False, with why, when a transfer
// failed.
bool DOC_MeasureAdapter(TAdapterTiming &timing, QString &why);
// The same changes queued and sent in one go: milliseconds per change.
bool DOC_MeasureQueuedWrites(double &msPerWrite, QString &why);

struct TModeEstimate {
  QString mode; // "RECOVERY", "PRIME", "IMAGE CHECK"
  uint64_t transfers = 0;
  double seconds = 0;
};

// The in-circuit work of each mode for the firmware and executive the tool
// carries, at msPerTransfer; empty, with why, when an image is missing.
std::vector<TModeEstimate> DOC_InCircuitEstimates(double msPerTransfer, QString &why);
