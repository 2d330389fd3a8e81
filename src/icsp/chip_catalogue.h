#pragma once
// The PIC24 parts the in-circuit programmer knows: one fixed table.
#include <QString>
#include <array>
#include <cstdint>

struct TCHIP_DATA {
  QString name;
  int32_t index = 0;
  QString execName;   // resource holding the part's programming executive
  uint32_t devID = 0; // 0: no part
  uint32_t pinCount = 0;
  uint32_t rows = 0;
  uint32_t rowInst = 0; // row size of executive row programming
  uint32_t pagRows = 0;
  uint32_t pages = 0;
  uint32_t instPerRow = 0;   // row size when cutting rows out of an image
  uint32_t bootRowFirst = 0; // the instrument's boot loader area, in rows
  uint32_t bootRowLast = 0;
  uint32_t execRows = 0;
  uint32_t execAddr = 0;
  uint32_t devIdAddr = 0;
  uint32_t confAddr = 0;
  uint32_t confRegs = 0; // register i at confAddr + 2*i, one byte each
  QString confLayout;    // descriptors separated by the broken bar
  QString ioaLayout;     // pin table, lines separated by CR
  QString ppsIn;
  QString ppsOut;
};

constexpr int PIC_CatalogueSize = 3;

const std::array<TCHIP_DATA, PIC_CatalogueSize> &PIC_ChipCatalogue();
// The entry at index; anything outside the table gives entry 0, "NONE".
const TCHIP_DATA &PIC_CatalogueEntry(int index);

// curChip becomes a copy of chip when it holds no part yet and chip's devID
// equals the ID word read from the silicon; so the first match wins.
void PIC_MatchChip(TCHIP_DATA &curChip, uint16_t deviceId, const TCHIP_DATA &chip);
