#pragma once
// What differs between the instruction-sequence families: one table per
// family, chosen when the part is identified.
#include "icsp/pic_state.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

struct TPicFamilyOps {
  const char *name;
  QByteArray (*chipInfo)();
  bool (*bulkErase)();
  // Operations the family's sequences do not cover are null.
  bool (*erasePage)(uint32_t address);
  bool (*writeRow)(uint32_t address, const QByteArray &packedRow);
  std::vector<uint32_t> (*readCode)(uint32_t address, int count);
  bool (*writeConfig)(uint32_t address, const QByteArray &values);
  uint16_t (*readNvmcon)(bool sample);
  void (*exitResetVector)();
};

// PIC_FAMILY_E, PIC_FAMILY_H, anything else the table of no family.
const TPicFamilyOps &PIC_FamilyOps(int32_t family);
// family and the table its operations go through.
void PIC_SelectFamily(int32_t family);

uint16_t PIC_ReadNvmconE(bool sample);
uint16_t PIC_ReadNvmconH(bool sample);
void PIC_ExitResetVectorE();
void PIC_ExitResetVectorH();
