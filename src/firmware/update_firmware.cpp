#include "firmware/update_firmware.h"

#include "device/link_identity.h"
#include "device/panel_state.h"
#include "firmware/boot_loader_transfer.h"
#include "firmware/firmware_backup.h"
#include "firmware/firmware_resource.h"
#include "firmware/flash_service.h"
#include "firmware/update_dry_run.h"
#include "firmware/update_stages.h"
#include "firmware/update_text.h"
#include "foundation/facts.h"
#include "foundation/format.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "foundation/shell.h"
#include "icsp/pic_state.h"
#include "seriallink/ser_obj.h"

#include <QDateTime>

namespace {
constexpr int chipType = 2;

QString trueFalse(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

void setUpdateEnabled(bool enabled) {
  PANEL().updateEnabled = enabled;
  SHELL().panelChanged();
}

void logIdentity(const TDEVICE_INFO &id, const TFLUSHY_CAPA &capa) {
  JOB_Log(QStringLiteral("current version=<") + id.vers + QLatin1Char('>'));
  JOB_Log(QStringLiteral("current device=<") + id.proj + QLatin1Char('>'));
  JOB_Log(QStringLiteral("current hardware=<") + id.pcbID + QLatin1Char('>'));
  JOB_Log(QStringLiteral("serial number=<%1>").arg(id.serial, 6, 10, QLatin1Char('0')));
  JOB_Log(QStringLiteral("production date=<%1.%2>")
              .arg(id.prodY, 4, 10, QLatin1Char('0'))
              .arg(id.prodM, 2, 10, QLatin1Char('0')));
  JOB_Log(QStringLiteral("operational hours=<") + FMT_Hours(id.opTime, 7) + QLatin1Char('>'));
  JOB_Log(QStringLiteral("flushyCapa=0x") + PIC_Hex(capa.capa, 4));
}

// The stages of the table that apply to the plan, in order; the first
// error ends them. A stop is looked at before the stage that writes first;
// the boot loader's stage looks at it before its erase, where it can leave
// the boot loader, and the checks after the last write run to their end.
void runStages(const TUpdatePlan &plan, TUpdateRun &run) {
  for (const TUpdateStage &stage : UPD_Stages()) {
    if (!run.ok())
      break;
    if (!stage.applies(plan))
      continue;
    const bool writesFirst = stage.phase == TUpdPhase::LiveBootArea || stage.phase == TUpdPhase::InCircuit;
    if (writesFirst && !run.goOn())
      break;
    run.enterPhase(stage.phase);
    if (run.debug)
      LOG_Write(QStringLiteral("stage=<%1>").arg(QLatin1String(stage.name)));
    stage.run(plan, run);
  }
  run.settleDoubt();
}

// In its own words: a success that only the running version proves is not
// a proven image.
void logVerified(const TUpdateRun &run) {
  switch (run.verified) {
  case TUpdVerified::Full:
    JOB_Log(QStringLiteral("VERIFIED=<FULL> every range written matches the image"));
    break;
  case TUpdVerified::Version:
    JOB_Log(QStringLiteral("VERIFIED=<VERSION> NOT PROVEN IN FULL: only the running version was checked"));
    break;
  case TUpdVerified::None:
    JOB_Log(QStringLiteral("VERIFIED=<NONE> NOT PROVEN: nothing was checked ([Flash] Verify=0)"));
    break;
  }
}

// Result line, sound and times. A live run that failed after the boot
// loader took over is restarted by a reset pulse; before that the old
// firmware still runs and a pulse would start a half-written boot area.
void finishRun(const TUpdateOptions &options, bool useFlushy, const QDateTime &start, TUpdateRun &run,
               TUPD_RESULT &result) {
  const QDateTime end = QDateTime::currentDateTime();
  if (run.ok() && options.requireVerified && run.verified != TUpdVerified::Full)
    run.fail(UPD_E_NOT_VERIFIED, QStringLiteral("NOT VERIFIED IN FULL: verified=<%1>, required full")
                                     .arg(UPD_VerifiedText(run.verified)));
  JOB_Log(QStringLiteral("FIRMWARE FINISHED"));
  result.ok = run.ok();
  result.code = run.code();
  result.message = run.text();
  result.mode = run.mode;
  result.verified = run.verified;
  if (options.dryRun && result.ok) {
    JOB_Log(QStringLiteral("RESULT DRY RUN: nothing written"));
  } else if (useFlushy && result.ok) {
    JOB_Log(QStringLiteral("RESULT SUCCESS"));
  } else if (useFlushy) {
    JOB_Log(QStringLiteral("RESULT ERROR (E%1)=<%2>").arg(result.code).arg(result.message));
    if (run.loaderStarted && !run.applicationIncomplete) {
      setUpdateEnabled(false);
      UPD_ResetPulse();
      setUpdateEnabled(true);
    }
  } else {
    JOB_Log(QStringLiteral("result:") + (result.ok ? QStringLiteral("OK") : QStringLiteral("FAIL")));
  }
  // A restart would start the half that is written: the boot loader
  // waits, and the next run takes it from there.
  if (!result.ok && run.applicationIncomplete)
    JOB_Log(QStringLiteral("the application is incomplete; run the update again to complete it"));
  if (result.ok && !options.dryRun)
    logVerified(run);
  SND_Play(result.ok ? SND_UpdateSuccess : SND_UpdateFailure);
  JOB_Log(QStringLiteral("end:") + FMT_FileStamp(end));
  JOB_Log(QStringLiteral("duration:") + FMT_Duration(uint32_t(start.secsTo(end)), false));
}
} // namespace

TUPD_RESULT updateFirmware(const TUpdateOptions &options, TUpdateControl *control) {
  TUPD_RESULT result;
  UI_SetBusy(true);
  TUpdateControl ownControl;
  TUpdateRun run(control ? *control : ownControl, options.debug);
  // Nothing of an earlier run's in-circuit error may decide this one.
  PIC_ClearError();
  TPlanInput input;
  input.options = options;
  input.part = PIC_CatalogueEntry(chipType);
  FLS_Defaults(chipType, input.geometry);

  const TUpdInstrument instrument = UPD_ReadInstrument();
  const TDEVICE_INFO &identity = instrument.identity;
  input.deviceVersion = identity.vers;
  const TFLUSHY_CAPA offered = FLS_Query(false);
  const bool hasFlushy = offered.capa == FLS_ServiceCapa;
  if (hasFlushy)
    input.geometry = offered;
  input.useFlushy = hasFlushy && options.live;
  input.loaderWaits = identity.vers.isEmpty() && !hasFlushy && BL_ProbeWaiting();
  LOG_Write(QStringLiteral("hasFlushy=<") + trueFalse(hasFlushy) + QLatin1Char('>'));
  LOG_Write(QStringLiteral("useFlushy=<") + trueFalse(input.useFlushy) + QLatin1Char('>'));

  const QDateTime start = QDateTime::currentDateTime();
  JOB_Log(QStringLiteral("Korvanite ") + SYS_Facts().AppVersion);
  JOB_Log(QStringLiteral("updateFirmware"));
  JOB_Log(QStringLiteral("start:") + FMT_FileStamp(start));
  if (!identity.vers.isEmpty())
    logIdentity(identity, input.geometry);
  LOG_Write(QStringLiteral("FLUNA=<>"));
  result.deviceVersion = identity.vers;
  result.deviceSerial = instrument.serial;

  const TFirmwareText firmware = FW_RunText();
  if (firmware.lines.isEmpty()) {
    run.fail(UPD_E_NO_FIRMWARE, QStringLiteral("NO FIRMWARE"));
  } else {
    setUpdateEnabled(false);
    // The live geometry: the record the running firmware gives for the
    // update, asked once; the plan goes by it and nothing changes it.
    if (input.useFlushy)
      input.geometry = FLS_Query(true);
    input.firmware = firmware.lines;
    input.testImage = firmware.embedded && FW_EmbeddedFirmwareIsTestImage();
    if (input.useFlushy)
      run.mode = QStringLiteral("LIVE");
    const std::optional<TUpdatePlan> plan = UPD_MakePlan(input, run);
    result.imageVersion = run.imageVersion;
    if (plan) {
      if (options.dryRun) {
        const TDryRun dry = UPD_DryRun(*plan, run);
        result.dryRun = true;
        result.plannedRows = dry.rows;
        result.estimateSeconds = dry.seconds;
      } else {
        result.backupFile = FW_BackupBeforeUpdate(*plan, run);
        runStages(*plan, run);
      }
    }
    setUpdateEnabled(true);
  }
  // Through a waiting boot loader the run ends as a live one does.
  finishRun(options, input.useFlushy || input.loaderWaits, start, run, result);
  UI_SetBusy(false);
  return result;
}
