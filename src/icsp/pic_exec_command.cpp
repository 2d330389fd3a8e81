#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"

#include "foundation/bytes.h"
#include "foundation/log.h"
#include "foundation/shell.h"
#include "foundation/tick.h"

namespace {
// What a line nobody drives reads as: PGD is pulled high.
constexpr uint16_t NoAnswer = 0xFFFF;

bool logging() { return PIC().logLevel & PIC_LOG_EXEC; }

// The executive keeps PGD high while it works on a command and pulls it low
// once its answer is ready to be clocked out; the command's wait is the
// longest it may take.
bool answerReady(uint32_t waitMs) {
  const uint32_t t0 = SYS_GetTick();
  while (true) {
    if (!(PIC_ReadCBus() & PIC().ctrlBits.bitPGD))
      return true;
    if (SYS_GetTick() - t0 > waitMs)
      return false;
    SHELL().pumpMessages();
  }
}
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
  PIC_WaitUs(45);
  const bool ready = answerReady(waitMs);
  if (PIC().adapterFailed)
    return {};

  QByteArray response;
  const uint16_t header = ready ? PIC_ShiftMsb(0, -16) : NoAnswer;
  BYT_AppendLE(response, 2, header);
  if (logging())
    LOG_Write(QStringLiteral("#rd2 ") + PIC_Hex(header, 4));
  int errors = 0;
  if ((header >> 8 & 0xF) != uint32_t(opcode & 0xF)) {
    PIC_Error(PIC_ExecWrongCommand,
              QStringLiteral("LCMD xXxx [0x%1] 0x%2").arg(PIC_Hex(uint32_t(opcode), 4), PIC_Hex(header, 4)));
    ++errors;
  }
  if ((header >> 12) != 1) {
    PIC_Error(PIC_ExecNotPassed,
              QStringLiteral("OPCD Xxxx [0x%1] 0x%2").arg(PIC_Hex(uint32_t(opcode), 4), PIC_Hex(header, 4)));
    ++errors;
  }
  uint32_t length = ready ? PIC_ShiftMsb(0, -16) : NoAnswer;
  if (length == NoAnswer) {
    length = 0;
  } else {
    BYT_AppendLE(response, 2, length);
    if (logging())
      LOG_Write(QStringLiteral("#rd3 ") + PIC_Hex(length, 4));
  }
  // What follows the length decides nothing until the last word is in.
  PIC_DeferReads();
  for (uint32_t left = length; left > 2; --left)
    PIC_ShiftMsb(0, -16);
  for (const uint16_t word : PIC_DeferredWords()) {
    if (logging()) {
      LOG_Write(QStringLiteral("#rd4 ") + PIC_Hex(word, 4));
      LOG_Write(QStringLiteral("ect=%1 qec=0x%2").arg(errors).arg(PIC_Hex(header & 0xFF, 2)));
    }
    BYT_AppendLE(response, 2, word);
  }
  PIC_WriteCBus(uint8_t((PIC_Image() | c.bitQPGD) & c.nitPGD));
  if (!PIC_Flush())
    return {};
  if (logging())
    LOG_Write(QStringLiteral("res=") + BYT_ToHex(response));
  return response;
}
