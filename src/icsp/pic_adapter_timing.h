#pragma once
// How long the attached adapter takes to change and to read its CBUS pins
// where the programmer uses them (doctor --measure).
#include <QString>

inline constexpr int PIC_MeasuredWrites = 1000;
inline constexpr int PIC_MeasuredReads = 100;
// Changes in flight when the queued way is timed.
inline constexpr int PIC_QueuedWindow = 8;

struct TPicAdapterTiming {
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
bool PIC_MeasureAdapter(TPicAdapterTiming &timing, QString &why);
// The same changes queued and sent in one go: milliseconds per change.
bool PIC_MeasureQueuedWrites(double &msPerWrite, QString &why);
