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

QString commandName(int opcode) {
  switch (opcode & 0xF) {
  case 0x0: return QStringLiteral("SCHECK");
  case 0x1: return QStringLiteral("READC");
  case 0x2: return QStringLiteral("READP");
  case 0x4: return QStringLiteral("PROGC");
  case 0x5: return QStringLiteral("PROGP");
  case 0x7: return QStringLiteral("ERASEB");
  case 0xB: return QStringLiteral("QVER");
  case 0xC: return QStringLiteral("CRCP");
  }
  return QStringLiteral("0x") + PIC_Hex(uint32_t(opcode & 0xF), 1);
}

// The answer's status nibble in words.
QString statusName(uint16_t header) {
  switch (header >> 12) {
  case 1: return QStringLiteral("PASS");
  case 2: return QStringLiteral("FAIL");
  case 3: return QStringLiteral("NACK: not a command it knows");
  }
  return QStringLiteral("no status");
}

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
  if (PIC().executiveBusy) {
    PIC_Error(PIC_ExecNoAnswer, QStringLiteral("EXECUTIVE %1 NOT SENT: the executive is still busy with an "
                                               "earlier command")
                                    .arg(commandName(opcode)));
    return {};
  }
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
  // Clocking now, or driving PGD, would fight the executive: the part is
  // left as it is until the next entry resets it.
  if (!ready) {
    PIC().executiveBusy = true;
    PIC_Error(PIC_ExecNoAnswer,
              QStringLiteral("EXECUTIVE %1 NO ANSWER: PGD still high (busy, or no executive) after %2 ms")
                  .arg(commandName(opcode))
                  .arg(waitMs));
    return {};
  }

  QByteArray response;
  const uint16_t header = PIC_ShiftMsb(0, -16);
  BYT_AppendLE(response, 2, header);
  if (logging())
    LOG_Write(QStringLiteral("#rd2 ") + PIC_Hex(header, 4));
  int errors = 0;
  if ((header >> 8 & 0xF) != uint32_t(opcode & 0xF)) {
    PIC_Error(PIC_ExecWrongCommand,
              QStringLiteral("EXECUTIVE %1 ANSWERED FOR %2: 0x%3")
                  .arg(commandName(opcode), commandName(header >> 8), PIC_Hex(header, 4)));
    ++errors;
  }
  if ((header >> 12) != 1) {
    PIC_Error(PIC_ExecNotPassed, QStringLiteral("EXECUTIVE %1 FAILED: answer 0x%2 (%3)")
                                     .arg(commandName(opcode), PIC_Hex(header, 4), statusName(header)));
    ++errors;
  }
  uint32_t length = PIC_ShiftMsb(0, -16);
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
