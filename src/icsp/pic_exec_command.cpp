#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"

#include "foundation/bytes.h"
#include "foundation/log.h"
#include "foundation/tick.h"

namespace {
bool logging() { return PIC().logLevel & PIC_LOG_EXEC; }
} // namespace

QByteArray PIC_ExecCommand(int opcode, const QByteArray &payload, uint32_t waitMs) {
  const TCTRL_BITS &c = PIC().ctrlBits;
  const int n = int((payload.size() + 1) / 2);
  if (logging())
    LOG_Write(QString());
  QByteArray packet;
  BYT_AppendLE(packet, 2, uint32_t(opcode & 0xF) * 4096 + uint32_t(n + 1));
  packet += payload;
  for (int i = 0; i <= n; ++i) {
    const uint32_t word = BYT_TakeLE(packet, 2);
    PIC_ShiftMsb(word, 16);
    if (logging())
      LOG_Write((i == n ? QStringLiteral("#wr1 ") : QStringLiteral("#wr0 ")) + PIC_Hex(word, 4));
  }
  // PGD belongs to the executive until its answer is read.
  PIC_WriteCBus(uint8_t(PIC_Image() & c.nitQPGD));
  SYS_WaitUs(45);
  if (waitMs > 0)
    SYS_WaitMs(waitMs);

  QByteArray response;
  const uint16_t header = PIC_ShiftMsb(0, -16);
  BYT_AppendLE(response, 2, header);
  if (logging())
    LOG_Write(QStringLiteral("#rd2 ") + PIC_Hex(header, 4));
  int errors = 0;
  if ((header >> 8 & 0xF) != uint32_t(opcode & 0xF)) {
    PIC_Error(901, QStringLiteral("LCMD xXxx [0x%1] 0x%2").arg(PIC_Hex(uint32_t(opcode), 4), PIC_Hex(header, 4)));
    ++errors;
  }
  if ((header >> 12) != 1) {
    PIC_Error(902, QStringLiteral("OPCD Xxxx [0x%1] 0x%2").arg(PIC_Hex(uint32_t(opcode), 4), PIC_Hex(header, 4)));
    ++errors;
  }
  uint32_t length = PIC_ShiftMsb(0, -16);
  if (length == 0xFFFF) {
    length = 0;
  } else {
    BYT_AppendLE(response, 2, length);
    if (logging())
      LOG_Write(QStringLiteral("#rd3 ") + PIC_Hex(length, 4));
  }
  for (; length > 2; --length) {
    const uint16_t word = PIC_ShiftMsb(0, -16);
    if (logging()) {
      LOG_Write(QStringLiteral("#rd4 ") + PIC_Hex(word, 4));
      LOG_Write(QStringLiteral("ect=%1 qec=0x%2").arg(errors).arg(PIC_Hex(header & 0xFF, 2)));
    }
    BYT_AppendLE(response, 2, word);
  }
  PIC_WriteCBus(uint8_t((PIC_Image() | c.bitQPGD) & c.nitPGD));
  if (logging())
    LOG_Write(QStringLiteral("res=") + BYT_ToHex(response));
  return response;
}
