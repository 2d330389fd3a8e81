#include "firmware/boot_loader_transfer.h"
#include "firmware/executive_path.h"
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

// A range of program memory and the CRC its instructions must have.
struct TCrcRange {
  uint32_t address = 0; // program address
  uint32_t count = 0;    // instructions
  uint16_t expected = 0;
};

// Program memory from the reset vector to the end of the row that holds
// the image's last data; unwritten locations are erased.
TCrcRange applicationRange(const TUpdatePlan &plan) {
  const uint32_t rowAdr = plan.geometry.rowAdr;
  const uint32_t end = (plan.lastUsedAddress / 2 / rowAdr + 1) * rowAdr;
  return {0, end / 2, PIC_ImageCrc(plan.image, 0, 0, end / 2)};
}

// The executive rows the boot loader wrote, from the first to the last;
// rows between them hold no data and are erased, all 0xFF when packed.
TCrcRange executiveRange(const TUpdateRows &rows, const TFLUSHY_CAPA &capa) {
  const auto [low, high] = std::minmax_element(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
    return a.row < b.row;
  });
  const uint32_t first = low->row;
  const uint32_t span = high->row - first + 1;
  QByteArray packed(qsizetype(span * capa.rowBytes), char(0xFF));
  for (const TUpdateRow &row : rows)
    packed.replace(qsizetype((row.row - first) * capa.rowBytes), row.packed.size(), row.packed);
  return {first * capa.rowAdr, span * capa.rowAdr / 2, PIC_CrcCcitt(packed)};
}

QString rangeText(const TCrcRange &range) {
  return QStringLiteral("0x%1-0x%2").arg(PIC_Hex(range.address, 6), PIC_Hex(range.address + 2 * range.count - 2, 6));
}

bool rangeMatches(const TCrcRange &range) {
  uint16_t crc = 0;
  if (!PIC_ExecCrc(range.address, range.count, crc)) {
    UPD_Fail(UPD_E_IMAGE_CRC, QStringLiteral("IMAGE CRC NOT READ ") + rangeText(range) + QStringLiteral(": ") +
                                  PIC().err.msg);
    return false;
  }
  if (crc != range.expected) {
    UPD_Fail(UPD_E_IMAGE_CRC, QStringLiteral("IMAGE CRC MISMATCH %1 part=0x%2 image=0x%3")
                                  .arg(rangeText(range), PIC_Hex(crc, 4), PIC_Hex(range.expected, 4)));
    return false;
  }
  JOB_Log(QStringLiteral("image CRC ") + rangeText(range) + QStringLiteral("=0x") + PIC_Hex(crc, 4) +
          QStringLiteral(", as the image's"));
  return true;
}

// The part in enhanced ICSP with its executive answering, or the reason
// why not.
QString reachExecutive() {
  UPD_EnterIcsp();
  const TCHIP_CONNECTION chip = FW_ConnectChip(true);
  if (!chip.found)
    return QStringLiteral("no part answers over the adapter's pins");
  if (!chip.executive)
    return QStringLiteral("the part holds no programming executive");
  if (!PIC_Ok())
    return PIC().err.msg;
  return {};
}
} // namespace

void UPD_EnterIcsp() {
  PIC_ClearError();
  PIC_WriteCBus(CBUS_ProgrammerIdle);
  PIC_DriveCtrlBits(true);
  SYS_WaitMs(icspSettleMs);
  PIC_EnterIcsp();
}

void UPD_VerifyImageCrc(const TUpdatePlan &plan) {
  if (plan.useFlushy && !plan.options.verifyImage) {
    JOB_Log(QStringLiteral("image not verified by CRC: [Flash] VerifyImage=0"));
    return;
  }
  // The user chose to run without the executive: leave it alone.
  if (!plan.options.useExecutive) {
    JOB_Log(QStringLiteral("image not verified by CRC: the programming executive is not to be used"));
    return;
  }
  const QString unreachable = reachExecutive();
  if (!unreachable.isEmpty()) {
    // After an in-circuit run the executive was there moments ago.
    if (plan.useFlushy)
      JOB_Log(QStringLiteral("image not verified in full: ") + unreachable);
    else
      UPD_Fail(UPD_E_IMAGE_CRC, QStringLiteral("IMAGE CRC NOT READ: ") + unreachable);
    PIC_ClearError();
  } else if (rangeMatches(applicationRange(plan)) && !plan.executiveRows.empty()) {
    rangeMatches(executiveRange(plan.executiveRows, plan.geometry));
  }
  SER().serPurge();
  UPD_ResetPulse();
  if (UPD_Ok())
    BL_LeaveAfterRestart();
}
