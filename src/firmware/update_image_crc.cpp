/*
 * Compares what the part holds with the image over the programming pins and raises the run's proof
 * to Full when all of it agrees. The pins are taken first, then the executive is reached, then the
 * CRC ranges and the configuration bytes are checked, and the first failure ends the checks. The
 * functions that take the pins and enter programming mode also serve the in-circuit write and the
 * dry run. They leave the pins taken, so the caller ends with the reset pulse.
 */
#include "firmware/image_crc_ranges.h"
#include "firmware/update_firmware.h"
#include "firmware/update_stages.h"
#include "foundation/job.h"
#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"
#include "seriallink/cbus_pin_map.h"
#include "seriallink/ser_obj.h"

namespace {
constexpr uint32_t icspSettleMs = 100;

bool rangeMatches(const TCrcRange &range, TUpdateRun &run) {
  const std::optional<uint16_t> crc = UPD_PartCrc(range);
  // No value means the CRC could not be read, which is reported apart from a CRC that differs.
  if (!crc) {
    run.fail(UPD_E_IMAGE_CRC, QStringLiteral("IMAGE CRC NOT READ ") + UPD_RangeText(range) +
                                  QStringLiteral(": ") + PIC().err.msg);
    return false;
  }
  // Recorded before the comparison, so the progress shows both values of a mismatch too;
  // rowsProven grows only after a match.
  run.progress().crcs.push_back({UPD_RangeText(range), *crc, range.expected});
  if (*crc != range.expected) {
    run.fail(UPD_E_IMAGE_CRC, QStringLiteral("IMAGE CRC MISMATCH %1 part=0x%2 image=0x%3")
                                  .arg(UPD_RangeText(range), PIC_Hex(*crc, 4), PIC_Hex(range.expected, 4)));
    return false;
  }
  JOB_Log(QStringLiteral("image CRC ") + UPD_RangeText(range) + QStringLiteral("=0x") + PIC_Hex(*crc, 4) +
          QStringLiteral(", as the image's"));
  run.progress().rowsProven += range.rows;
  return true;
}

// The boot loader writes the configuration bytes too; the CRC does not
// cover them.
bool configMatches(const TUpdatePlan &plan, TUpdateRun &run) {
  const TConfigCompare config = UPD_CompareConfig(plan.configBytes);
  if (!config.read) {
    run.fail(UPD_E_IMAGE_CRC, QStringLiteral("CONFIGURATION NOT READ: ") + PIC().err.msg);
    return false;
  }
  if (!config.difference.isEmpty()) {
    run.fail(UPD_E_IMAGE_CRC, QStringLiteral("CONFIGURATION MISMATCH ") + config.difference);
    return false;
  }
  JOB_Log(QStringLiteral("configuration bytes read back, as the image's"));
  return true;
}
} // namespace

// Clearing the old error first lets a later PIC_Ok speak for this session alone.
void UPD_TakePins() {
  PIC_ClearError();
  PIC_WriteCBus(CBUS_ProgrammerIdle);
  PIC_DriveCtrlBits(true);
  PIC_WaitMs(icspSettleMs);
}

void UPD_EnterIcsp() {
  UPD_TakePins();
  PIC_EnterIcsp();
}

// Returns an empty text on success and the reason otherwise. A failure leaves the PIC error set
// and the pins taken, so the caller has to clear the one and release the other.
QString UPD_ReachExecutive(const TCHIP_DATA &part, TUpdateRun &run) {
  // A devID of 0 means no part was identified in this process, so the planned one is assumed; an
  // identified part is kept.
  if (PIC().curChip.devID == 0)
    PIC().curChip = part;
  UPD_TakePins();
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
    if (plan.useFlushy || plan.loaderWaits)
      JOB_Log(QStringLiteral("image not verified in full: ") + unreachable);
    else
      run.fail(UPD_E_IMAGE_CRC, QStringLiteral("IMAGE CRC NOT READ: ") + unreachable);
    PIC_ClearError();
  } else if (rangeMatches(UPD_ApplicationRange(plan), run) &&
             (!run.sendExecutive ||
              rangeMatches(UPD_ExecutiveRange(plan.executiveRows, plan.geometry), run)) &&
             configMatches(plan, run)) {
    run.verified = TUpdVerified::Full;
  }
  // Runs after success and failure alike, because the attempt to reach the executive has taken the
  // pins either way.
  SER().serPurge();
  UPD_ResetPulse();
}
