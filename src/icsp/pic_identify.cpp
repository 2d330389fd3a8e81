#include "icsp/pic_family.h"
#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"

#include "foundation/bytes.h"
#include "foundation/facts.h"
#include "foundation/log.h"

namespace {
bool validWord(uint32_t word) { return word != 0 && word != 0xFFFF; }

QString revisionText(uint32_t revision) {
  switch (revision) {
  case 0x3004: return QStringLiteral("A4");
  case 0x3005: return QStringLiteral("A5");
  case 0x4002: return QStringLiteral("B1");
  default: return QStringLiteral("0x") + PIC_Hex(revision, 4);
  }
}
} // namespace

TPicIdentity PIC_Identify() {
  TPicCfg &pic = PIC();
  TPicIdentity id;
  uint32_t devId = 0;
  uint32_t revision = 0;
  for (int32_t family : {PIC_FAMILY_E, PIC_FAMILY_H}) {
    PIC_EnterIcsp();
    PIC_SelectFamily(family);
    QByteArray info = PIC_ReadChipInfo();
    if (!PIC_Flush()) {
      // Levels never read are no identity: report the adapter, not a part.
      pic.curChip = PIC_CatalogueEntry(0);
      id.partName = pic.curChip.name;
      return id;
    }
    if (SYS_Facts().Devl || (pic.logLevel & PIC_LOG_DETAIL))
      LOG_Write(QStringLiteral("PIC_ID[%1]=<%2>").arg(family).arg(BYT_ToHex(info)));
    devId = BYT_TakeLE(info, 2);
    revision = BYT_TakeLE(info, 2);
    BYT_TakeLE(info, 2); // application ID
    const uint32_t execWord = BYT_TakeLE(info, 2);
    const uint32_t execFlag = BYT_TakeLE(info, 2);
    id.version = QStringLiteral("%1.%2").arg(execWord >> 4 & 0xF).arg(execWord & 0xF);
    if (validWord(devId) && validWord(revision)) {
      id.executive = execFlag == 1;
      id.config = BYT_TakePiece(info);
      break;
    }
  }
  pic.curChip = PIC_CatalogueEntry(0);
  PIC_MatchChip(pic.curChip, uint16_t(devId), PIC_CatalogueEntry(1));
  PIC_MatchChip(pic.curChip, uint16_t(devId), PIC_CatalogueEntry(2));
  if (pic.curChip.devID != 0) {
    // From here on the part, not the order of the tries, picks the sequences.
    PIC_SelectFamily(pic.curChip.family);
    pic.curChip.name = pic.curChip.name + QLatin1Char('(') + revisionText(revision) + QLatin1Char(')');
  } else {
    id.executive = false;
    id.config.clear();
    pic.curChip.name = QStringLiteral("DEVID:0x") + PIC_Hex(devId, 4);
    PIC_Error(PIC_NoDevice,
              QStringLiteral("NO DEVICE 0x%1/0x%2").arg(PIC_Hex(devId, 4), PIC_Hex(revision, 4)));
  }
  id.partName = pic.curChip.name;
  return id;
}
