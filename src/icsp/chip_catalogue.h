#pragma once
// The PIC24 parts the in-circuit programmer knows: one record per part.
#include <QString>
#include <array>
#include <cstdint>

// The instruction sequences a part is programmed with: those Microchip
// publishes for flash programming of its family.
enum TPicFamily : int32_t { PIC_FAMILY_NONE = 0, PIC_FAMILY_E = 1, PIC_FAMILY_H = 2 };

struct TCHIP_DATA {
  QString name{};
  TPicFamily family = PIC_FAMILY_NONE;
  uint32_t devID = 0; // 0: no part
  QString execName{}; // resource holding the part's programming executive
  // Program memory: rows of instPerRow instructions, erased in pages of
  // pagRows rows.
  uint32_t rows = 0;
  uint32_t instPerRow = 0;
  uint32_t pagRows = 0;
  uint32_t pages = 0;
  uint32_t bootRowFirst = 0; // the instrument's boot loader area, in rows
  uint32_t bootRowLast = 0;
  uint32_t execAddr = 0; // executive memory: execRows rows from here
  uint32_t execRows = 0;
  uint32_t confAddr = 0;
  uint32_t confRegs = 0; // register i at confAddr + 2*i, one byte each
};

constexpr int PIC_CatalogueSize = 3;

// Entry 0 is no part, "NONE"; the parts follow from 1.
const std::array<TCHIP_DATA, PIC_CatalogueSize> &PIC_ChipCatalogue();
// The entry at index; anything outside the table gives entry 0.
const TCHIP_DATA &PIC_CatalogueEntry(int index);

// curChip becomes a copy of chip when it holds no part yet and chip's devID
// equals the ID word read from the silicon; so the first match wins.
void PIC_MatchChip(TCHIP_DATA &curChip, uint16_t deviceId, const TCHIP_DATA &chip);
