#include "firmware/verify_image.h"

#include "device/link_identity.h"
#include "firmware/firmware_resource.h"
#include "firmware/flash_service.h"
#include "firmware/image_crc_ranges.h"
#include "firmware/update_application_check.h"
#include "firmware/update_firmware.h"
#include "firmware/update_run.h"
#include "firmware/update_stages.h"
#include "firmware/update_text.h"
#include "foundation/job.h"
#include "foundation/shell.h"
#include "icsp/pic_state.h"
#include "seriallink/ser_obj.h"

#include <QStringList>

namespace {
constexpr int chipType = 2;
// Enough to find a changed word or a few; an image of another build
// differs everywhere and is named by the first rows.
constexpr size_t rowsNamedAtMost = 16;

// Where the compare may stop: a request that came in since the last wait
// is taken first, and the front end passes it to the run.
bool goOn(TUpdateRun &run) {
  JOB_StopAsked();
  return run.goOn();
}

struct TCompare {
  const TUpdatePlan &plan;
  TUpdateRun &run;
  std::vector<uint32_t> &rows;

  // The part's CRC of the range against the image's, kept for the report;
  // nothing when it does not answer (the run's error).
  std::optional<bool> equal(const TCrcRange &range) {
    const std::optional<uint16_t> crc = UPD_PartCrc(range);
    if (!crc) {
      run.fail(UPD_E_IMAGE_CRC, QStringLiteral("IMAGE CRC NOT READ ") + UPD_RangeText(range) +
                                    QStringLiteral(": ") + PIC().err.msg);
      return std::nullopt;
    }
    run.progress().crcs.push_back({UPD_RangeText(range), *crc, range.expected});
    if (*crc == range.expected)
      run.progress().rowsProven += range.rows;
    return *crc == range.expected;
  }
  // Rows first .. first + count - 1 differ somewhere: halves until rows.
  // When the first half matches, the difference is in the second.
  void narrow(uint32_t first, uint32_t count) {
    if (count == 1) {
      rows.push_back(first);
      return;
    }
    const uint32_t half = count / 2;
    const std::optional<bool> same = equal(UPD_RowsRange(plan, first, half));
    if (!same)
      return;
    if (!*same)
      narrow(first, half);
    if (rows.size() >= rowsNamedAtMost || !goOn(run))
      return;
    const std::optional<bool> secondSame =
        *same ? std::optional<bool>(false) : equal(UPD_RowsRange(plan, first + half, count - half));
    if (secondSame && !*secondSame)
      narrow(first + half, count - half);
  }
};

QString rowsText(const std::vector<uint32_t> &rows, uint32_t rowAdr) {
  QStringList texts;
  for (const uint32_t row : rows)
    texts << FW_RowText(row, rowAdr);
  return texts.join(QStringLiteral(", ")) +
         (rows.size() >= rowsNamedAtMost ? QStringLiteral(", ...") : QString());
}

// The executive's CRCs of the image's rows and its configuration bytes.
void compareInCircuit(const TUpdatePlan &plan, TUpdateRun &run, TVERIFY_RESULT &result) {
  run.enterStage(TUpdStage::Verify);
  TCompare compare{plan, run, result.differingRows};
  const TCrcRange whole = UPD_ApplicationRange(plan);
  const std::optional<bool> same = compare.equal(whole);
  if (same && !*same && goOn(run))
    compare.narrow(0, uint32_t(whole.rows));
  // User flash past the image's last row must be erased, as an update
  // leaves it: one CRC, narrowed only where it is not.
  const auto past = uint32_t(whole.rows);
  if (same && run.ok() && past < plan.geometry.rowCount && goOn(run)) {
    const uint32_t rest = plan.geometry.rowCount - past;
    const std::optional<bool> erased = compare.equal(UPD_RowsRange(plan, past, rest));
    if (erased && !*erased && goOn(run))
      compare.narrow(past, rest);
  }
  if (!run.ok() || !goOn(run))
    return;
  const TConfigCompare config = UPD_CompareConfig(plan.configBytes);
  if (!config.read) {
    run.fail(UPD_E_IMAGE_CRC, QStringLiteral("CONFIGURATION NOT READ: ") + PIC().err.msg);
    return;
  }
  result.configDifference = config.difference;
  QStringList differences;
  if (!result.differingRows.empty())
    differences << QStringLiteral("rows ") + rowsText(result.differingRows, plan.geometry.rowAdr);
  if (!config.difference.isEmpty())
    differences << QStringLiteral("configuration ") + config.difference;
  if (!differences.isEmpty())
    run.fail(UPD_E_DIFFERS,
             QStringLiteral("DIFFERS FROM THE IMAGE: ") + differences.join(QStringLiteral("; ")));
  else
    result.verified = TUpdVerified::Full;
}

// The part out of reach: the running version is all there is to compare.
void compareVersion(const QString &why, bool versionEnough, TUpdateRun &run, TVERIFY_RESULT &result) {
  JOB_Log(QStringLiteral("not compared in circuit: ") + why);
  if (result.deviceVersion.isEmpty()) {
    run.fail(UPD_E_NO_APPLICATION,
             QStringLiteral("APPLICATION DOES NOT ANSWER and the part cannot be reached"));
    return;
  }
  if (result.deviceVersion != result.imageVersion) {
    run.fail(UPD_E_DIFFERS, QStringLiteral("DIFFERS FROM THE IMAGE: running=<%1> image=<%2>")
                                .arg(result.deviceVersion, result.imageVersion));
    return;
  }
  result.verified = TUpdVerified::Version;
  if (!versionEnough)
    run.fail(UPD_E_VERSION_ONLY, QStringLiteral("COMPARED BY VERSION ONLY: runs <%1>, the rows were not read")
                                     .arg(result.deviceVersion));
}

void compare(const TUpdateOptions &options, bool versionEnough, TUpdateRun &run, TVERIFY_RESULT &result) {
  if (!goOn(run))
    return;
  TPlanInput input;
  input.options = options;
  input.part = PIC_CatalogueEntry(chipType);
  FLS_Defaults(chipType, input.geometry);
  const TUpdInstrument instrument = UPD_ReadInstrument();
  const TDEVICE_INFO &identity = instrument.identity;
  result.deviceVersion = identity.vers;
  result.deviceSerial = instrument.serial;
  UPD_LogInstrument(instrument);
  const TFLUSHY_CAPA offered = FLS_Query(false);
  if (offered.capa == FLS_ServiceCapa) {
    input.geometry = offered;
    input.useFlushy = true;
  }
  input.deviceVersion = identity.vers;
  const TFirmwareText firmware = FW_RunText();
  if (firmware.lines.isEmpty()) {
    run.fail(UPD_E_NO_FIRMWARE, QStringLiteral("NO FIRMWARE"));
    return;
  }
  input.firmware = firmware.lines;
  input.testImage = firmware.embedded && FW_EmbeddedFirmwareIsTestImage();
  // Nothing is written: a test image may be compared with anything.
  input.options.allowTestImages = true;
  input.options.compareOnly = true;
  const std::optional<TUpdatePlan> plan = UPD_MakePlan(input, run);
  if (!plan)
    return;
  result.imageVersion = plan->imageVersion;
  // The last point where the instrument was not touched.
  if (!goOn(run))
    return;
  QString unreachable = QStringLiteral("the programming executive is not to be used");
  if (options.useExecutive) {
    unreachable = UPD_ReachExecutive(plan->part, run);
    if (unreachable.isEmpty() && goOn(run))
      compareInCircuit(*plan, run, result);
    PIC_ClearError();
    SER().serPurge();
    UPD_ResetPulse();
    // It ran its application before; it must again. One that did not
    // answer before is no instrument that works, whatever its rows hold.
    if (!UPD_AwaitApplication())
      run.fail(UPD_E_NO_APPLICATION,
               result.deviceVersion.isEmpty()
                   ? QStringLiteral("APPLICATION DOES NOT ANSWER, before or after the compare")
                   : QStringLiteral("APPLICATION DOES NOT ANSWER after the compare"));
  }
  if (run.ok() && !unreachable.isEmpty())
    compareVersion(unreachable, versionEnough, run, result);
}
} // namespace

QString FW_RowText(uint32_t row, uint32_t rowAdr) {
  return QStringLiteral("0x%1 (0x%2)").arg(PIC_Hex(row, 4), PIC_Hex(row * rowAdr, 6));
}

TVERIFY_RESULT FW_VerifyImage(const TUpdateOptions &options, bool versionEnough, TUpdateControl *control) {
  TVERIFY_RESULT result;
  UI_SetBusy(true);
  TUpdateControl ownControl;
  TUpdateRun run(control ? *control : ownControl, options.debug);
  PIC_ClearError();
  JOB_Log(QStringLiteral("compare with the image, nothing written"));
  compare(options, versionEnough, run, result);
  result.ok = run.ok();
  result.code = run.code();
  result.message = run.text();
  JOB_Log(result.ok ? QStringLiteral("COMPARE EQUAL verified=<%1>").arg(UPD_VerifiedText(result.verified))
                    : QStringLiteral("COMPARE FAILED (E%1)=<%2>").arg(result.code).arg(result.message));
  SND_Play(result.ok ? SND_UpdateSuccess : SND_UpdateFailure);
  UI_SetBusy(false);
  return result;
}
