#include "firmware/update_estimate.h"

#include "icsp/pic_state.h"

#include <algorithm>

namespace {
// Transfers (pin writes and reads) counted on the simulated PIC24EP: a
// plain row write costs a part per row and one per group of four
// instructions loaded, a table read one per instruction; the executive's
// PROGP always carries a whole row, its READP costs per instruction.
constexpr uint64_t plainWriteRow = 3900, plainWriteGroup = 1792;
constexpr uint64_t plainReadRow = 1240, plainReadInstruction = 780;
// Microchip's read sequence through W0-W5 costs this much more an
// instruction than the read straight into VISI.
constexpr uint64_t registersReadExtra = 426;
constexpr uint64_t execWriteRow = 6360;
constexpr uint64_t execReadRow = 230, execReadInstruction = 72;
constexpr uint64_t plainConfigByte = 3000, execConfigByte = 250;
// Bulk erase, the page erases of executive memory and the switch to the
// executive.
constexpr uint64_t eraseChip = 8000, executiveMemory = 4000;
constexpr int groupBytes = 12;
// A boot loader row: 387 bytes out and 3 back at 10 bits a byte and
// 500,000 baud, 1.5 ms to write, 1 ms latency timer.
constexpr double loaderRowMs = 390 * 10 / 500.0 + 1.5 + 1.0;
// A page erase as the data sheet gives it; a service row is a frame round
// trip around the same row write.
constexpr double pageEraseMs = 20.0;
constexpr double serviceRowMs = loaderRowMs + 3.0;
// The boot loader's start message wait, reset pulses, a boot loader's
// start window before the application starts, and the image's CRC with
// its entry into enhanced ICSP.
constexpr double startMs = 250.0 + 100.0;
constexpr double checksMs = 500.0 + 100.0 + 500.0 + 200.0;
constexpr double executiveLookMs = 70.0 + 100.0;

uint64_t instructions(const TUpdateRow &row) { return uint64_t(row.packed.size()) / 3; }

// A plain row write loads every latch of the row.
uint64_t loadedGroups(const QByteArray &packed) {
  return uint64_t(packed.size() + groupBytes - 1) / groupBytes;
}
} // namespace

uint64_t UPD_RowWriteTransfers(const TUpdateRow &row, bool viaExecutive) {
  return viaExecutive ? execWriteRow : plainWriteRow + plainWriteGroup * loadedGroups(row.packed);
}

uint64_t UPD_RowReadTransfers(const TUpdateRow &row, bool viaExecutive) {
  if (viaExecutive)
    return execReadRow + execReadInstruction * instructions(row);
  const uint64_t perInstruction =
      plainReadInstruction + (PIC().readBack == TPicReadBack::Registers ? registersReadExtra : 0);
  return plainReadRow + perInstruction * instructions(row);
}

uint64_t UPD_ConfigByteTransfers(bool viaExecutive, bool verify) {
  const uint64_t write = viaExecutive ? execConfigByte : plainConfigByte;
  const uint64_t read = viaExecutive ? execReadInstruction : plainReadInstruction;
  return write + (verify ? read : 0);
}

uint64_t UPD_InCircuitTransfers(const TUpdWorkload &work) {
  const auto isExecutiveRow = [&work](const TUpdateRow &row) { return row.row >= work.execRowFirst; };
  const bool switchOver = !work.recovery && std::any_of(work.rows.begin(), work.rows.end(), isExecutiveRow);
  uint64_t transfers = eraseChip + (switchOver ? executiveMemory : 0);
  for (const TUpdateRow &row : work.rows) {
    const bool viaExecutive = work.recovery || (switchOver && !isExecutiveRow(row));
    transfers += UPD_RowWriteTransfers(row, viaExecutive);
    if (work.verify)
      transfers += UPD_RowReadTransfers(row, work.recovery || switchOver);
  }
  const bool configViaExecutive = work.recovery || switchOver;
  return transfers + uint64_t(work.configBytes) * UPD_ConfigByteTransfers(configViaExecutive, work.verify);
}

uint64_t UPD_Estimate(const TUpdWorkload &work, double msPerTransfer) {
  const double inCircuit = work.live ? 0.0 : double(UPD_InCircuitTransfers(work)) * msPerTransfer;
  const double service = work.live ? work.serviceRows * serviceRowMs + pageEraseMs + executiveLookMs : 0.0;
  const double loader = work.loaderRows * loaderRowMs + work.loaderPages * pageEraseMs + startMs;
  const double ms = inCircuit + service + loader + (work.checked ? checksMs : 0.0);
  return uint64_t(ms / 1000.0 + 0.5);
}
