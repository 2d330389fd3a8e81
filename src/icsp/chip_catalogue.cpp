#include "icsp/chip_catalogue.h"

const std::array<TCHIP_DATA, PIC_CatalogueSize> &PIC_ChipCatalogue() {
  static const std::array<TCHIP_DATA, PIC_CatalogueSize> catalogue{{
      {.name = QStringLiteral("NONE")},
      {
          .name = QStringLiteral("PIC24HJ128GP504"),
          .family = PIC_FAMILY_H,
          .devID = 0x067F,
          .execName = QStringLiteral("RIPE_01B_000033"),
          .rows = 688,
          .instPerRow = 64,
          .pagRows = 8,
          .pages = 86,
          .bootRowFirst = 16,
          .bootRowLast = 31,
          .execAddr = 0x800000,
          .execRows = 32,
          .confAddr = 0xF80000,
          .confRegs = 12,
      },
      {
          .name = QStringLiteral("PIC24EP512GP806"),
          .family = PIC_FAMILY_E,
          .devID = 0x183D,
          .execName = QStringLiteral("RIPE_10_000031"),
          .rows = 1368,
          .instPerRow = 128,
          .pagRows = 8,
          .pages = 171,
          .bootRowFirst = 8,
          .bootRowLast = 15,
          .execAddr = 0x800000,
          .execRows = 16,
          .confAddr = 0xF80004,
          .confRegs = 8,
      },
  }};
  return catalogue;
}

const TCHIP_DATA &PIC_CatalogueEntry(int index) {
  const bool known = index > 0 && index < PIC_CatalogueSize;
  return PIC_ChipCatalogue()[known ? static_cast<size_t>(index) : 0];
}

void PIC_MatchChip(TCHIP_DATA &curChip, uint16_t deviceId, const TCHIP_DATA &chip) {
  if (curChip.devID == 0 && chip.devID == deviceId)
    curChip = chip;
}
