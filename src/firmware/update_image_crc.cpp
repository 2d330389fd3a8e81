#include "firmware/update_firmware.h"
#include "firmware/update_stages.h"
#include "foundation/job.h"
#include "foundation/tick.h"
#include "icsp/pic_crc.h"
#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"
#include "seriallink/cbus_pin_map.h"
#include "seriallink/ser_obj.h"

#include <algorithm>

namespace {
constexpr uint32_t icspSettleMs = 100;
constexpr uint32_t configMask = 0xFF;

// A range of program memory and the CRC its instructions must have.
struct TCrcRange {
  uint32_t address = 0; // program address
  uint32_t count = 0;   // instructions
  uint16_t expected = 0;
  int rows = 0; // rows the range proves
};

// Program memory from the reset vector to the end of the row that holds
// the image's last data; unwritten locations are erased.
TCrcRange applicationRange(const TUpdatePlan &plan) {
  const uint32_t rowAdr = plan.geometry.rowAdr;
  const uint32_t rows = plan.lastUsedAddress / 2 / rowAdr + 1;
  const uint32_t end = rows * rowAdr;
  return {0, end / 2, PIC_ImageCrc(plan.image, 0, 0, end / 2), int(rows)};
}

// The executive rows the boot loader wrote, from the first to the last;
// rows between them hold no data and are erased, all 0xFF when packed.
TCrcRange executiveRange(const TUpdateRows &rows, const TFLUSHY_CAPA &capa) {
  const auto [low, high] = std::minmax_element(rows.begin(), rows.end(),
                                               [](const auto &a, const auto &b) { return a.row < b.row; });
  const uint32_t first = low->row;
  const uint32_t span = high->row - first + 1;
  QByteArray packed(qsizetype(span * capa.rowBytes), char(0xFF));
  for (const TUpdateRow &row : rows)
    packed.replace(qsizetype((row.row - first) * capa.rowBytes), row.packed.size(), row.packed);
  return {first * capa.rowAdr, span * capa.rowAdr / 2, PIC_CrcCcitt(packed), int(span)};
}

QString rangeText(const TCrcRange &range) {
  return QStringLiteral("0x%1-0x%2")
      .arg(PIC_Hex(range.address, 6), PIC_Hex(range.address + 2 * range.count - 2, 6));
}

bool rangeMatches(const TCrcRange &range, TUpdateRun &run) {
  uint16_t crc = 0;
  if (!PIC_ExecCrc(range.address, range.count, crc)) {
    run.fail(UPD_E_IMAGE_CRC,
             QStringLiteral("IMAGE CRC NOT READ ") + rangeText(range) + QStringLiteral(": ") + PIC().err.msg);
    return false;
  }
  if (crc != range.expected) {
    run.fail(UPD_E_IMAGE_CRC, QStringLiteral("IMAGE CRC MISMATCH %1 part=0x%2 image=0x%3")
                                  .arg(rangeText(range), PIC_Hex(crc, 4), PIC_Hex(range.expected, 4)));
    return false;
  }
  JOB_Log(QStringLiteral("image CRC ") + rangeText(range) + QStringLiteral("=0x") + PIC_Hex(crc, 4) +
          QStringLiteral(", as the image's"));
  run.progress().rowsProven += range.rows;
  return true;
}

// The boot loader writes the configuration bytes too; the CRC does not
// cover them.
bool configMatches(const TUpdatePlan &plan, TUpdateRun &run) {
  const QByteArray &bytes = plan.configBytes;
  const qsizetype count = std::min<qsizetype>(bytes.size(), qsizetype(PIC().curChip.confRegs));
  if (count == 0)
    return true;
  const std::vector<uint32_t> read = PIC_ExecReadCode(PIC().curChip.confAddr, int(count));
  if (read.size() != size_t(count)) {
    run.fail(UPD_E_IMAGE_CRC, QStringLiteral("CONFIGURATION NOT READ: ") + PIC().err.msg);
    return false;
  }
  for (qsizetype i = 0; i < count; ++i)
    if ((read[size_t(i)] & configMask) != uint8_t(bytes[i])) {
      run.fail(UPD_E_IMAGE_CRC,
               QStringLiteral("CONFIGURATION MISMATCH 0x%1 part=0x%2 image=0x%3")
                   .arg(PIC_Hex(PIC().curChip.confAddr + 2 * uint32_t(i), 6),
                        PIC_Hex(read[size_t(i)] & configMask, 2), PIC_Hex(uint8_t(bytes[i]), 2)));
      return false;
    }
  JOB_Log(QStringLiteral("configuration bytes read back, as the image's"));
  return true;
}
} // namespace

void UPD_EnterIcsp() {
  PIC_ClearError();
  PIC_WriteCBus(CBUS_ProgrammerIdle);
  PIC_DriveCtrlBits(true);
  SYS_WaitMs(icspSettleMs);
  PIC_EnterIcsp();
}

QString UPD_ReachExecutive(const TCHIP_DATA &part, TUpdateRun &run) {
  PIC_ClearError();
  if (PIC().curChip.devID == 0)
    PIC().curChip = part;
  PIC_WriteCBus(CBUS_ProgrammerIdle);
  PIC_DriveCtrlBits(true);
  SYS_WaitMs(icspSettleMs);
  PIC_EnterEicsp();
  const QString version = PIC_ExecVersion();
  run.icsp.executiveRuns = PIC_Ok();
  if (!run.icsp.executiveRuns)
    return QStringLiteral("the programming executive does not answer (the part holds none, or the "
                          "adapter's pins do not reach it)");
  JOB_Log(QStringLiteral("EXECUTIVE=<%1>").arg(version));
  return {};
}

void UPD_VerifyImageCrc(const TUpdatePlan &plan, TUpdateRun &run) {
  if (plan.useFlushy && !plan.options.verifyImage) {
    JOB_Log(QStringLiteral("image not verified by CRC: [Flash] VerifyImage=0"));
    return;
  }
  // The user chose to run without the executive: leave it alone.
  if (!plan.options.useExecutive) {
    JOB_Log(QStringLiteral("image not verified by CRC: the programming executive is not to be used"));
    return;
  }
  const QString unreachable = UPD_ReachExecutive(plan.part, run);
  if (!unreachable.isEmpty()) {
    // After an in-circuit run the executive was there moments ago.
    if (plan.useFlushy)
      JOB_Log(QStringLiteral("image not verified in full: ") + unreachable);
    else
      run.fail(UPD_E_IMAGE_CRC, QStringLiteral("IMAGE CRC NOT READ: ") + unreachable);
    PIC_ClearError();
  } else if (rangeMatches(applicationRange(plan), run) &&
             (!run.sendExecutive || rangeMatches(executiveRange(plan.executiveRows, plan.geometry), run)) &&
             configMatches(plan, run)) {
    run.imageProven = true;
  }
  SER().serPurge();
  UPD_ResetPulse();
}
