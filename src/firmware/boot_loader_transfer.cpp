#include "firmware/boot_loader_transfer.h"

#include "device/frame_protocol.h"
#include "firmware/update_plan.h"
#include "firmware/update_run.h"
#include "foundation/bytes.h"
#include "foundation/facts.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "foundation/shell.h"
#include "foundation/textfile.h"
#include "foundation/tick.h"
#include "icsp/pic_state.h"
#include "seriallink/ser_obj.h"
#include "seriallink/ser_rx_waiter.h"

namespace {
constexpr uint32_t startWaitMs = 250;
constexpr uint32_t messageTimeoutMs = 1000;
constexpr uint32_t fusesTimeoutMs = 4000;
constexpr int messageBytes = 3;
constexpr int32_t rowLatencyMs = 1;

int32_t msUntil(uint32_t deadline) { return int32_t(deadline - SYS_GetTick()); }

struct TBlMessage {
  char letter = 0;
  uint16_t value = 0;
};

QString letterText(char letter) {
  const auto code = uint8_t(letter);
  return code > 0x20 && code < 0x7F ? QString(QLatin1Char(letter)) : QStringLiteral("0x") + PIC_Hex(code, 2);
}

QString messageText(const TBlMessage &m) {
  return letterText(m.letter) + QStringLiteral(" 0x") + PIC_Hex(m.value, 4);
}

// One exchange with the boot loader: commands out, three-byte messages in,
// each taken as the answer to what was sent last.
class TBootLoaderExchange {
public:
  explicit TBootLoaderExchange(TUpdateRun &r) : run(r), waiter(DEV_LinkReadTimeoutMs) {}

  bool send(char letter, uint32_t value, const QByteArray &data = {}) {
    QByteArray bytes(1, letter);
    BYT_AppendBE(bytes, 2, value);
    bytes += data;
    if (!SER().serTx(bytes)) {
      if (SER().serValid())
        run.fail(UPD_E_SEND, QStringLiteral("FLUSHY SEND FAILED ") + letterText(letter));
      else
        run.failAdapterLost();
      return false;
    }
    if (run.debug && letter == 'p')
      LOG_Write(QStringLiteral("PROG 0x") + PIC_Hex(value, 4) + QLatin1Char(' ') + BYT_ToHex(data));
    else if (run.debug)
      JOB_Log(QStringLiteral("cmd ") + BYT_ToHex(bytes));
    return true;
  }

  // The next message within timeoutMs; a silence fails with the phase's
  // code (once the last row is sent, it only puts the run in doubt), a
  // lost adapter with its own. Letters the protocol does not have are
  // logged and skipped.
  bool take(uint32_t timeoutMs, int32_t timeoutCode, const QString &timeoutText, TBlMessage &m) {
    const uint32_t deadline = SYS_GetTick() + timeoutMs;
    for (;;) {
      if (!takeOne(deadline, timeoutCode, timeoutText, m))
        return false;
      if (QByteArray("AEXIPFB").contains(m.letter))
        return true;
      LOG_Write(QStringLiteral("FLUSHY message ignored <%1>").arg(messageText(m)));
    }
  }

  // The message must be `letter`; anything else ends the transfer.
  bool is(const TBlMessage &m, char letter, const QString &expected) {
    if (m.letter == letter)
      return true;
    run.fail(UPD_E_OUT_OF_STEP, QStringLiteral("FLUSHY UNEXPECTED MESSAGE expected=<%1> received=<%2>")
                                    .arg(expected, messageText(m)));
    return false;
  }

  TUpdateRun &run;
  // The last row is sent: what goes wrong from here may have cost nothing.
  bool lastRowSent = false;
  // The row the boot loader answered last.
  int32_t lastAnswered = -1;

private:
  bool takeOne(uint32_t deadline, int32_t timeoutCode, const QString &timeoutText, TBlMessage &m) {
    while (buffer.size() < messageBytes) {
      if (msUntil(deadline) <= 0) {
        if (lastRowSent)
          run.doubt(timeoutCode, timeoutText);
        else
          run.fail(timeoutCode, timeoutText);
        return false;
      }
      QByteArray chunk;
      if (!waiter.next(msUntil(deadline), chunk)) {
        run.failAdapterLost();
        return false;
      }
      buffer.append(chunk);
      if (chunk.isEmpty())
        SHELL().pumpMessages();
    }
    m.letter = buffer[0];
    m.value = uint16_t(uint8_t(buffer[1]) << 8 | uint8_t(buffer[2]));
    buffer.remove(0, messageBytes);
    if (run.debug)
      LOG_Write(QStringLiteral("#%1:%2").arg(PIC_Hex(uint8_t(m.letter), 2), PIC_Hex(m.value, 4)));
    return true;
  }

  TRxWaiter waiter;
  QByteArray buffer;
};

// Each message is short and waits in the adapter for its latency timer:
// 1 ms while rows flow, the configured value again afterwards.
class TRowLatency {
public:
  TRowLatency() : configured(SER().serGetUsbLatency()) {
    if (configured > rowLatencyMs)
      SER().serSetUsbLatency(rowLatencyMs);
  }
  ~TRowLatency() {
    if (configured > rowLatencyMs && SER().serValid())
      SER().serSetUsbLatency(configured);
  }
  TRowLatency(const TRowLatency &) = delete;
  TRowLatency &operator=(const TRowLatency &) = delete;

private:
  int32_t configured;
};

// The pages a boot loader may report erasing: every page of the part
// (its own among them, should it say so), and the executive's with
// argument 1. Counted against the part, not against any record.
int reportablePages(const TCHIP_DATA &part, bool withExecutive) {
  const uint32_t executivePages = part.pagRows ? part.execRows / part.pagRows : 0;
  return int(part.pages + (withExecutive ? executivePages : 0));
}

// A boot loader that never stops reporting pages is out of step.
constexpr int runawayFactor = 4;

// 'e', then an 'E' for each page erased (its value a page number or an
// address, only logged) and 'X' at the end. An 'X' with no page erased is
// an erase that failed. More 'E's than the part has pages are odd, not
// harmful: they are logged and the erase goes on.
bool erase(TBootLoaderExchange &bl, bool withExecutive, const TCHIP_DATA &part, int &step) {
  if (!bl.send('e', withExecutive ? 1 : 0))
    return false;
  const int pages = reportablePages(part, withExecutive);
  TBlMessage m;
  int erased = 0;
  while (bl.take(messageTimeoutMs, UPD_E_ERASE_TIMEOUT, QStringLiteral("FLUSHY ERASE TIMEOUT"), m)) {
    if (m.letter == 'X' && erased == 0) {
      bl.run.fail(UPD_E_ERASE_NOT_DONE,
                  QStringLiteral("FLUSHY ERASE FAILED: finished without erasing a page"));
      return false;
    }
    if (m.letter == 'X')
      return true;
    if (m.letter != 'E') {
      LOG_Write(QStringLiteral("FLUSHY ERASE: message ignored <%1>").arg(messageText(m)));
      continue;
    }
    if (++erased == pages + 1)
      LOG_Write(QStringLiteral("FLUSHY ERASE: more erases than the %1 pages of the part").arg(pages));
    if (erased > runawayFactor * pages) {
      bl.run.fail(UPD_E_OUT_OF_STEP,
                  QStringLiteral("FLUSHY UNEXPECTED MESSAGE expected=<X> received=<%1>: %2 erases, the part "
                                 "has %3 pages")
                      .arg(messageText(m))
                      .arg(erased)
                      .arg(pages));
      return false;
    }
    if (bl.run.debug)
      LOG_Write(QStringLiteral("ERASE 0x") + PIC_Hex(m.value, 4));
    if (erased <= pages)
      PRG_Step(++step);
    SHELL().pumpMessages();
  }
  return false;
}

const QString programTimeout = QStringLiteral("FLUSHY PROGRAM TIMEOUT");

QString rowMismatch(const TUpdateRow &row, const TBlMessage &m) {
  return QStringLiteral("FLUSHY ROW MISMATCH sent=<0x%1> answered=<0x%2>")
      .arg(PIC_Hex(row.row, 4), PIC_Hex(m.value, 4));
}

// A row's 'P'. The previous row's answer once more is odd, not harmful,
// when this row's own follows it; a silence after it is the mismatch.
bool takeRowAnswer(TBootLoaderExchange &bl, const TUpdateRow &row, TBlMessage &m) {
  if (!bl.take(messageTimeoutMs, UPD_E_PROGRAM_TIMEOUT, programTimeout, m) ||
      !bl.is(m, 'P', QStringLiteral("P 0x") + PIC_Hex(row.row, 4)))
    return false;
  if (m.letter == 'P' && int32_t(m.value) == bl.lastAnswered && m.value != uint16_t(row.row)) {
    LOG_Write(QStringLiteral("FLUSHY answer repeated <%1>").arg(messageText(m)));
    const QString mismatch = rowMismatch(row, m);
    if (!bl.take(messageTimeoutMs, UPD_E_ROW_MISMATCH, mismatch, m) ||
        !bl.is(m, 'P', QStringLiteral("P 0x") + PIC_Hex(row.row, 4)))
      return false;
  }
  if (m.value != uint16_t(row.row)) {
    bl.run.fail(UPD_E_ROW_MISMATCH, rowMismatch(row, m));
    return false;
  }
  bl.lastAnswered = int32_t(m.value);
  return true;
}

// 'i' answered by 'I', then each row answered by 'P' with its number.
bool writeRows(TBootLoaderExchange &bl, const TUpdateRows &rows, int &step) {
  TUpdateRun &run = bl.run;
  run.enterStage(TUpdStage::Rows, int(rows.size()));
  TBlMessage m;
  if (!bl.send('i', 0) || !bl.take(messageTimeoutMs, UPD_E_PROGRAM_TIMEOUT, programTimeout, m) ||
      !bl.is(m, 'I', QStringLiteral("I")))
    return false;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    if (!run.goOn())
      return false;
    PRG_Step(++step);
    if (!bl.send('p', row->row, row->packed))
      return false;
    bl.lastRowSent = row + 1 == rows.rend();
    if (!takeRowAnswer(bl, *row, m))
      return false;
    run.countRow(row->packed.size());
    SHELL().pumpMessages();
  }
  bl.lastRowSent = true;
  return true;
}

// 'f' answered by 'F' with the number of bytes, when there are any; then
// 'b' answered by 'B'.
bool finish(TBootLoaderExchange &bl, const QByteArray &configBytes) {
  TBlMessage m;
  uint32_t bootTimeoutMs = messageTimeoutMs;
  if (!configBytes.isEmpty()) {
    bl.run.enterStage(TUpdStage::Configuration, 1);
    const auto count = uint32_t(configBytes.size());
    if (!bl.send('f', count, configBytes) ||
        !bl.take(messageTimeoutMs, UPD_E_PROGRAM_TIMEOUT, programTimeout, m) ||
        !bl.is(m, 'F', QStringLiteral("F 0x") + PIC_Hex(count, 4)))
      return false;
    if (m.value != count) {
      bl.run.fail(UPD_E_CONFIG_MISMATCH,
                  QStringLiteral("FLUSHY CONFIG MISMATCH sent=<%1> answered=<%2>").arg(count).arg(m.value));
      return false;
    }
    bootTimeoutMs = fusesTimeoutMs;
  }
  if (!bl.send('b', 0) || !bl.take(bootTimeoutMs, UPD_E_PROGRAM_TIMEOUT, programTimeout, m) ||
      !bl.is(m, 'B', QStringLiteral("B")))
    return false;
  bl.run.applicationIncomplete = false;
  return true;
}
} // namespace

namespace {
// The three bytes a boot loader sends as it starts, or what came of them
// within the start wait.
QByteArray startMessage() {
  const uint32_t deadline = SYS_GetTick() + startWaitMs;
  QByteArray received;
  TRxWaiter waiter(DEV_LinkReadTimeoutMs);
  while (received.size() < messageBytes && msUntil(deadline) > 0) {
    QByteArray chunk;
    if (!waiter.next(msUntil(deadline), chunk))
      break;
    received.append(chunk);
    SHELL().pumpMessages();
  }
  return received;
}

bool isStart(const QByteArray &received) {
  return received.size() >= messageBytes && received[0] == 'A' &&
         (uint32_t(uint8_t(received[1])) << 8 | uint8_t(received[2])) >= BL_MinimumVersion;
}
} // namespace

namespace {
void logStart(const QByteArray &received, const TUpdateRun &run) {
  const QString line = QStringLiteral("flushyStartMsg=<") + BYT_ToHex(received) + QLatin1Char('>');
  JOB_Log(line);
  if (run.debug)
    JOB_Log(line);
}
} // namespace

bool BL_AwaitStart(TUpdateRun &run) {
  const QByteArray received = startMessage();
  logStart(received, run);
  const bool ok = isStart(received);
  if (!ok)
    run.fail(UPD_E_START, QStringLiteral("FLUSHY error ") + BYT_ToHex(received));
  return ok;
}

bool BL_TakeStartIfAny(TUpdateRun &run) {
  const QByteArray received = startMessage();
  if (!isStart(received))
    return false;
  logStart(received, run);
  return true;
}

TUpdateRows BL_BuildRowList(const QByteArray &image, const TFLUSHY_CAPA &capa, const TUpdateRows &executive) {
  TUpdateRows rows;
  for (uint32_t r = 0; r < capa.rowCount; ++r) {
    if (r >= capa.bootRowFirst && r <= capa.bootRowLast)
      continue;
    if (auto row = UPD_CutRow(image, r, capa.rowAdr, BL_RowInstructions))
      rows.push_back(std::move(*row));
  }
  UPD_AppendExecutiveRows(rows, capa, executive);
  return rows;
}

bool BL_ProbeWaiting() {
  constexpr uint32_t probeMs = 300;
  SER().serPurge();
  QByteArray init(1, 'i');
  BYT_AppendBE(init, 2, 0);
  if (!SER().serTx(init))
    return false;
  const uint32_t deadline = SYS_GetTick() + probeMs;
  QByteArray received;
  TRxWaiter waiter(DEV_LinkReadTimeoutMs);
  while (received.size() < messageBytes && msUntil(deadline) > 0) {
    QByteArray chunk;
    if (!waiter.next(msUntil(deadline), chunk))
      return false;
    received.append(chunk);
  }
  const bool waits = received.size() >= messageBytes && received[0] == 'I';
  LOG_Write(QStringLiteral("flushyWaits=<%1> %2").arg(waits ? 1 : 0).arg(BYT_ToHex(received)));
  SER().serPurge();
  return waits;
}

void BL_Leave(TUpdateRun &run) {
  TBootLoaderExchange bl(run);
  TBlMessage m;
  if (bl.send('b', 0) && bl.take(messageTimeoutMs, 0, {}, m) && m.letter == 'B')
    JOB_Log(QStringLiteral("the boot loader left"));
}

void BL_Program(const TUpdatePlan &plan, TUpdateRun &run) {
  const TFLUSHY_CAPA &capa = plan.geometry;
  TUpdateRows rows = plan.applicationRows;
  if (run.sendExecutive)
    UPD_AppendExecutiveRows(rows, capa, plan.executiveRows);
  if (SYS_Facts().Devl)
    TXT_WriteFile(SYS_Facts().TempFolder + QStringLiteral("_flashData_.txt"), UPD_RowTexts(rows),
                  TTextEncoding::Ansi);
  const int n0 = int(rows.size());
  const int allPages = reportablePages(plan.part, run.sendExecutive);
  const int maximum = n0 + allPages;
  // The boot loader erases every page but its own.
  run.enterStage(TUpdStage::Erase,
                 int(capa.rowsPerPage
                         ? (capa.rowCount - (capa.bootRowLast + 1 - capa.bootRowFirst)) / capa.rowsPerPage
                         : 0));
  PRG_Begin(QStringLiteral("PROGRAM"), 0, maximum);
  int step = 0;
  TRowLatency latency;
  TBootLoaderExchange bl(run);
  run.applicationIncomplete = true;
  if (erase(bl, run.sendExecutive, plan.part, step) && writeRows(bl, rows, step) && run.goOn())
    finish(bl, plan.configBytes);
  if (run.debug)
    LOG_Write(QStringLiteral("FINISCH %1 %2 %3").arg(step).arg(n0).arg(maximum));
  PRG_EndAll();
}
