#pragma once
// Ranges of program memory and the CRC the image gives each, and the
// executive's readings of them: the update's proof and the compare without
// writing go by the same figures.
#include "firmware/update_plan.h"

#include <QString>
#include <cstdint>
#include <optional>

struct TCrcRange {
  uint32_t address = 0; // program address
  uint32_t count = 0;   // instructions
  uint16_t expected = 0;
  int rows = 0; // rows the range covers
};

// Rows first .. first + rows - 1 of the image.
TCrcRange UPD_RowsRange(const TUpdatePlan &plan, uint32_t first, uint32_t rows);
// Program memory from the reset vector to the end of the row that holds
// the image's last data; unwritten locations are erased.
TCrcRange UPD_ApplicationRange(const TUpdatePlan &plan);
// The executive rows the boot loader wrote, from the first to the last;
// rows between them hold no data and are erased, all 0xFF when packed.
TCrcRange UPD_ExecutiveRange(const TUpdateRows &rows, const TFLUSHY_CAPA &capa);
// "0xAAAAAA-0xBBBBBB", the first and last program address.
QString UPD_RangeText(const TCrcRange &range);
// The executive's CRC of the range; nothing when it does not answer (the
// reason is the programmer's error).
std::optional<uint16_t> UPD_PartCrc(const TCrcRange &range);

// The configuration bytes the executive reads against the image's.
struct TConfigCompare {
  bool read = false;
  QString difference; // the first: "0xAAAAAA part=0xPP image=0xII"; empty when equal
};
TConfigCompare UPD_CompareConfig(const QByteArray &configBytes);
