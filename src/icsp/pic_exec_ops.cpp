#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"

#include "foundation/bytes.h"
#include "foundation/log.h"

namespace {
constexpr int READP = 0x2, QVER = 0xB, PROGC = 0x4, PROGP = 0x5, ERASEB = 0x7, CRCP = 0xC;
// The executive's limit for a CRC over the largest range, with room.
constexpr uint32_t crcWaitMs = 5000;
constexpr int responseHeaderBytes = 4;

uint16_t firstWord(QByteArray response) { return uint16_t(BYT_TakeLE(response, 2)); }

void appendAddress(QByteArray &payload, uint32_t address) {
  BYT_AppendLE(payload, 2, address >> 16 & 0xFF);
  BYT_AppendLE(payload, 2, address & 0xFFFF);
}
} // namespace

QString PIC_ExecVersionText(uint8_t version) {
  return QStringLiteral("V%1.%2").arg(version >> 4 & 0xF).arg(version & 0xF);
}

QString PIC_ExecVersion() { return PIC_ExecVersionText(uint8_t(firstWord(PIC_ExecCommand(QVER, {}, 2)))); }

bool PIC_ExecBulkErase() { return firstWord(PIC_ExecCommand(ERASEB, {}, 8000)) == 0x1700; }

bool PIC_ExecProgRow(uint32_t address, const QByteArray &packedRow) {
  const int rowBytes = int(3 * PIC().curChip.instPerRow);
  QByteArray payload;
  appendAddress(payload, address);
  payload += packedRow.left(rowBytes);
  payload += QByteArray(rowBytes - std::min<int>(rowBytes, int(packedRow.size())), char(0xFF));
  const bool hadError = !PIC_Ok();
  const bool ok = firstWord(PIC_ExecCommand(PROGP, payload, 130)) == 0x1500;
  if (!hadError && !PIC_Ok())
    LOG_Write(QStringLiteral("adr=0x") + PIC_Hex(address, 8));
  return ok;
}

bool PIC_ExecProgConfig(uint32_t address, uint8_t value) {
  const TCHIP_DATA &chip = PIC().curChip;
  if (address % 2 != 0 || address < chip.confAddr || address >= chip.confAddr + 2 * chip.confRegs)
    return PIC_Ok();
  QByteArray payload;
  appendAddress(payload, address);
  BYT_AppendLE(payload, 2, value);
  const uint16_t answer = firstWord(PIC_ExecCommand(PROGC, payload, 100));
  if (answer != 0x1400)
    PIC_Error(PIC_ProgConfigFailed, QStringLiteral("PROGC FAILED 0x%1:0x%2 (0x%3)")
                                        .arg(PIC_Hex(address, 6), PIC_Hex(value, 2), PIC_Hex(answer, 4)));
  return PIC_Ok();
}

// The executive packs pairs of instructions into three words; an odd last
// instruction comes as its low word and then its upper byte. Nothing past
// count is read: the executive resets on unimplemented memory.
std::vector<uint32_t> PIC_ExecReadCode(uint32_t address, int count) {
  const int pairs = count / 2;
  const int dataBytes = 6 * pairs + (count % 2) * 4;
  QByteArray payload;
  BYT_AppendLE(payload, 2, uint32_t(count));
  appendAddress(payload, address);
  const QByteArray response = PIC_ExecCommand(READP, payload, 100);
  if (count <= 0 || !PIC_Ok() || firstWord(response) != 0x1200 ||
      response.size() < responseHeaderBytes + dataBytes)
    return {};
  QByteArray data = response.mid(responseHeaderBytes, dataBytes);
  std::vector<uint32_t> words = PIC_UnpackRow(data.left(6 * pairs));
  if (count % 2 != 0) {
    data.remove(0, 6 * pairs);
    const uint32_t low = BYT_TakeLE(data, 2);
    words.push_back((BYT_TakeLE(data, 2) & 0xFF) << 16 | low);
  }
  return words;
}

bool PIC_ExecCrc(uint32_t address, uint32_t count, uint16_t &crc) {
  QByteArray payload;
  appendAddress(payload, address);
  BYT_AppendLE(payload, 2, count >> 16 & 0xFF);
  BYT_AppendLE(payload, 2, count & 0xFFFF);
  QByteArray response = PIC_ExecCommand(CRCP, payload, crcWaitMs);
  const QByteArray header = response.left(responseHeaderBytes);
  const uint16_t answer = firstWord(response);
  response.remove(0, responseHeaderBytes);
  if (answer != 0x1C00 || header.mid(2) != BYT_FromLE(2, 3) || response.size() != 2) {
    PIC_Error(PIC_ExecCrcFailed, QStringLiteral("CRCP FAILED 0x%1+%2 (0x%3)")
                                     .arg(PIC_Hex(address, 6))
                                     .arg(count)
                                     .arg(PIC_Hex(answer, 4)));
    return false;
  }
  crc = uint16_t(BYT_TakeLE(response, 2));
  return PIC_Ok();
}
