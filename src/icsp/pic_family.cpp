#include "icsp/pic_family.h"

#include "icsp/pic_operations.h"
#include "icsp/pic_wire.h"

namespace {
const TPicFamilyOps familyE{
    "1",           PIC_ReadChipInfoE, PIC_BulkEraseE,  PIC_ErasePageE,      PIC_WriteRowE,
    PIC_ReadCodeE, PIC_WriteConfigE,  PIC_ReadNvmconE, PIC_ExitResetVectorE};
const TPicFamilyOps familyH{"2",
                            PIC_ReadChipInfoH,
                            [] { return PIC_BulkEraseH(0); },
                            nullptr,
                            nullptr,
                            nullptr,
                            PIC_WriteConfigH,
                            PIC_ReadNvmconH,
                            PIC_ExitResetVectorH};
// Before a part is identified nothing goes to the pins.
const TPicFamilyOps noFamily{"0",     [] { return QByteArray(); },      nullptr, nullptr, nullptr, nullptr,
                             nullptr, [](bool) { return uint16_t(0); }, [] {}};

const TPicFamilyOps &ops() { return *PIC().ops; }

bool unavailable(const char *operation) {
  PIC_Error(PIC_NoSuchOperation,
            QStringLiteral("NO %1 FOR FAMILY %2").arg(QLatin1String(operation), QLatin1String(ops().name)));
  return false;
}
} // namespace

const TPicFamilyOps &PIC_FamilyOps(int32_t family) {
  switch (family) {
  case PIC_FAMILY_E: return familyE;
  case PIC_FAMILY_H: return familyH;
  default: return noFamily;
  }
}

void PIC_SelectFamily(int32_t family) {
  PIC().family = family;
  PIC().ops = &PIC_FamilyOps(family);
}

QByteArray PIC_ReadChipInfo() { return ops().chipInfo(); }

bool PIC_BulkErase() { return ops().bulkErase ? ops().bulkErase() : unavailable("BULK ERASE"); }

bool PIC_ErasePage(uint32_t address) {
  return ops().erasePage ? ops().erasePage(address) : unavailable("PAGE ERASE");
}

bool PIC_WriteRow(uint32_t address, const QByteArray &packedRow) {
  return ops().writeRow ? ops().writeRow(address, packedRow) : unavailable("ROW WRITE");
}

std::vector<uint32_t> PIC_ReadCode(uint32_t address, int count) {
  if (ops().readCode)
    return ops().readCode(address, count);
  unavailable("CODE READ");
  return {};
}

bool PIC_WriteConfig(uint32_t address, const QByteArray &values) {
  return ops().writeConfig ? ops().writeConfig(address, values) : unavailable("CONFIG WRITE");
}

uint16_t PIC_ReadNvmcon(bool sample) { return ops().readNvmcon(sample); }

void PIC_ExitResetVector() { ops().exitResetVector(); }
