#include "firmware/boot_loader_transfer.h"

#include "device/frame_protocol.h"
#include "firmware/update_rows.h"
#include "foundation/bytes.h"
#include "foundation/facts.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "foundation/shell.h"
#include "foundation/textfile.h"
#include "foundation/tick.h"
#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"
#include "seriallink/ser_obj.h"
#include "seriallink/ser_rx_waiter.h"

namespace {
constexpr uint32_t startWaitMs = 250;
constexpr uint32_t messageTimeoutMs = 1000;
constexpr uint32_t fusesTimeoutMs = 4000;
constexpr int messageBytes = 3;

int32_t msUntil(uint32_t deadline) { return int32_t(deadline - SYS_GetTick()); }

QByteArray command(char letter, uint32_t value, const QByteArray &data = {}) {
  QByteArray bytes(1, letter);
  BYT_AppendBE(bytes, 2, value);
  return bytes + data;
}

void sendLogged(const QByteArray &bytes) {
  SER().serTx(bytes);
  if (UPD().debug)
    JOB_Log(QStringLiteral("cmd ") + BYT_ToHex(bytes));
}

// Messages of the boot loader as they come: three bytes each, one taken
// per call.
class TMessageReader {
public:
  TMessageReader() : waiter(DEV_LinkReadTimeoutMs) {}

  // False when the deadline passed or the port is gone.
  bool take(uint32_t deadline, char &letter, uint16_t &value) {
    while (buffer.size() < messageBytes) {
      if (msUntil(deadline) <= 0)
        return false;
      QByteArray chunk;
      if (!waiter.next(msUntil(deadline), chunk)) {
        LOG_Write(QStringLiteral("flushy: port lost"));
        return false;
      }
      buffer.append(chunk);
      if (chunk.isEmpty())
        SHELL().pumpMessages();
    }
    letter = buffer[0];
    value = uint16_t(uint8_t(buffer[1]) << 8 | uint8_t(buffer[2]));
    buffer.remove(0, messageBytes);
    return true;
  }
  void clear() { buffer.clear(); }

private:
  TRxWaiter waiter;
  QByteArray buffer;
};
} // namespace

bool BL_AwaitStart() {
  const uint32_t deadline = SYS_GetTick() + startWaitMs;
  QByteArray received;
  {
    TRxWaiter waiter(DEV_LinkReadTimeoutMs);
    while (received.size() < messageBytes && msUntil(deadline) > 0) {
      QByteArray chunk;
      if (!waiter.next(msUntil(deadline), chunk))
        break;
      received.append(chunk);
      SHELL().pumpMessages();
    }
  }
  const QString line = QStringLiteral("flushyStartMsg=<") + BYT_ToHex(received) + QLatin1Char('>');
  JOB_Log(line);
  if (UPD().debug)
    JOB_Log(line);
  const bool ok = received.size() >= messageBytes && received[0] == 'A' &&
                  (uint32_t(uint8_t(received[1])) << 8 | uint8_t(received[2])) >= BL_MinimumVersion;
  if (!ok)
    UPD_Fail(UPD_E_START, QStringLiteral("FLUSHY error ") + BYT_ToHex(received));
  return ok;
}

QStringList BL_BuildRowList(const QByteArray &image, const TFLUSHY_CAPA &capa, const QStringList &execRows) {
  QStringList rows;
  for (uint32_t r = 0; r < capa.rowCount; ++r) {
    if (r >= capa.bootRowFirst && r <= capa.bootRowLast)
      continue;
    const TImageRow row = PIC_ReadImageRow(image, int(2 * r * capa.rowAdr), BL_RowInstructions);
    if (row.hasData)
      rows << UPD_RowLine(r, row.packed);
  }
  UPD_AppendExecutiveRows(rows, capa, execRows);
  return rows;
}

void BL_Program(const QByteArray &image, const TFLUSHY_CAPA &capa, const QStringList &execRows,
                const QByteArray &configBytes) {
  const QStringList rows = BL_BuildRowList(image, capa, execRows);
  if (SYS_Facts().Devl)
    TXT_WriteFile(SYS_Facts().TempFolder + QStringLiteral("_flashData_.txt"), rows, TTextEncoding::Ansi);
  const int n0 = int(rows.size());
  const int maximum = n0 + int(capa.rowsPerPage ? capa.rowCount / capa.rowsPerPage : 0);
  PRG_Begin(QStringLiteral("PROGRAM"), 0, maximum);
  int step = 0;
  TMessageReader reader;
  char letter = 0;
  uint16_t value = 0;

  sendLogged(command('e', execRows.isEmpty() ? 0 : 1));
  bool erased = false;
  uint32_t deadline = SYS_GetTick() + messageTimeoutMs;
  while (!erased && UPD_Ok()) {
    if (!reader.take(deadline, letter, value)) {
      UPD_Fail(UPD_E_ERASE_TIMEOUT, QStringLiteral("FLUSHY ERASE TIMEOUT"));
      break;
    }
    if (letter == 'E') {
      if (UPD().debug)
        LOG_Write(QStringLiteral("ERASE 0x") + PIC_Hex(value, 4));
      PRG_Step(++step);
      deadline = SYS_GetTick() + messageTimeoutMs;
      SHELL().pumpMessages();
    } else if (letter == 'X') {
      erased = true;
    }
  }
  if (!UPD_Ok()) {
    PRG_EndAll();
    return;
  }

  sendLogged(command('i', 0));
  reader.clear();
  deadline = SYS_GetTick() + messageTimeoutMs;
  int n = n0;
  bool booted = false;
  while (!booted && UPD_Ok()) {
    if (!reader.take(deadline, letter, value)) {
      UPD_Fail(UPD_E_PROGRAM_TIMEOUT, QStringLiteral("FLUSHY PROGRAM TIMEOUT"));
      break;
    }
    if (UPD().debug)
      LOG_Write(QStringLiteral("#%1:%2").arg(PIC_Hex(uint8_t(letter), 2), PIC_Hex(value, 4)));
    if (letter == 'P' || letter == 'I') {
      deadline = SYS_GetTick() + messageTimeoutMs;
      if (!UPD_GoOn())
        break;
      if (n > 0) {
        const QString &line = rows[--n];
        const uint32_t row = UPD_LineRow(line);
        const QByteArray bytes = UPD_LineBytes(line);
        PRG_Step(++step);
        SER().serTx(command('p', row, bytes));
        if (UPD().debug)
          LOG_Write(QStringLiteral("PROG 0x") + PIC_Hex(row, 4) + QLatin1Char(' ') + BYT_ToHex(bytes));
        SHELL().pumpMessages();
      } else if (!configBytes.isEmpty()) {
        sendLogged(command('f', uint32_t(configBytes.size()), configBytes));
      } else {
        sendLogged(command('b', 0));
      }
    } else if (letter == 'F') {
      deadline = SYS_GetTick() + fusesTimeoutMs;
      sendLogged(command('b', 0));
    } else if (letter == 'B') {
      booted = true;
    }
  }
  if (UPD().debug)
    LOG_Write(QStringLiteral("FINISCH %1 %2 %3").arg(step).arg(n0).arg(maximum));
  PRG_EndAll();
}
