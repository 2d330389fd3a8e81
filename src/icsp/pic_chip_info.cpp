#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"

#include "foundation/bytes.h"
#include "foundation/log.h"

namespace {
constexpr uint32_t NOP = 0x000000;
constexpr uint32_t TBLRDL_POST_POST = 0xBA1BB6; // TBLRDL [W6++], [W7++]

bool detail() { return PIC().logLevel & PIC_LOG_DETAIL; }

QByteArray infoRecord(uint16_t devId, uint16_t revision, uint16_t appId, uint16_t execWord, bool present) {
  QByteArray info;
  BYT_AppendLE(info, 2, devId);
  BYT_AppendLE(info, 2, revision);
  BYT_AppendLE(info, 2, appId);
  BYT_AppendLE(info, 2, execWord);
  BYT_AppendLE(info, 2, present ? 1 : 0);
  return info;
}

// W6 := low word of the table address, W7 := 0 (data pointer to W0).
void pointTableE(uint32_t page, uint32_t offset) {
  PIC_ExitResetVector();
  PIC_WriteSfr(0, 0x54, page);
  PIC_MovLit(6, offset);
  PIC_Six(0xEB0380); // CLR W7
  PIC_Nop(1);
}

// Two words from program space into W0 and W1.
void readTwoWordsE() {
  PIC_Six(TBLRDL_POST_POST);
  PIC_Nop(5);
  PIC_Six(TBLRDL_POST_POST);
  PIC_Nop(5);
}

uint16_t visiOfE(uint32_t movToVisi) { return PIC_SixToVisi(movToVisi, 1); }
} // namespace

QByteArray PIC_ReadChipInfoE() {
  pointTableE(0xFF, 0);
  readTwoWordsE();
  const uint16_t devId = visiOfE(0x887C40);    // MOV W0, VISI
  const uint16_t revision = visiOfE(0x887C41); // MOV W1, VISI
  if (detail())
    LOG_Write(QStringLiteral("devil=%1/%2").arg(PIC_Hex(devId, 4), PIC_Hex(revision, 4)));
  pointTableE(0x80, 0x0FF0);
  readTwoWordsE();
  const uint16_t appId = visiOfE(0x887C40);
  const uint16_t execWord = visiOfE(0x887C41);
  if (detail())
    LOG_Write(QStringLiteral("magic=") + PIC_Hex(appId, 4));
  PIC_ExitResetVector();
  return infoRecord(devId, revision, appId, execWord, appId == 0xDD);
}

QByteArray PIC_ReadChipInfoH() {
  for (uint32_t word : {0x040200u, 0x040200u, NOP, 0x200FF0u, 0x880190u, 0x200006u, 0xEB0380u, NOP})
    PIC_Six(word);
  // Device ID word to W0, its upper byte and the revision's to W1, revision to W2.
  for (uint32_t word : {0xBA1B96u, 0xBADBB6u, 0xBADBD6u, TBLRDL_POST_POST}) {
    PIC_Six(word);
    PIC_Six(NOP);
    PIC_Six(NOP);
  }
  PIC_Six(0x883C20); // MOV W0, VISI
  PIC_Six(NOP);
  const uint16_t devId = PIC_RegOut();
  PIC_Six(NOP);
  PIC_Six(0x883C22); // MOV W2, VISI
  PIC_Six(NOP);
  const uint16_t revision = PIC_RegOut();
  PIC_Six(NOP);
  // The application ID at 0x8007F0 straight into VISI.
  for (uint32_t word : {0x200800u, 0x880190u, 0x207F00u, 0x207841u, NOP, 0xBA0890u, NOP, NOP})
    PIC_Six(word);
  const uint16_t appId = PIC_RegOut();
  for (uint32_t word : {0x040200u, NOP, 0x040200u, NOP})
    PIC_Six(word);
  return infoRecord(devId, revision, appId, 0, appId == 0xCB);
}
