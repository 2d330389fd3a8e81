#include "firmware/update_firmware.h"

#include "device/link_identity.h"
#include "device/panel_state.h"
#include "firmware/boot_loader_transfer.h"
#include "firmware/firmware_resource.h"
#include "firmware/firmware_selection.h"
#include "firmware/flash_service.h"
#include "firmware/update_application_check.h"
#include "firmware/update_plan.h"
#include "firmware/update_stages.h"
#include "foundation/facts.h"
#include "foundation/format.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "foundation/resources.h"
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

struct TFirmwareText {
  QStringList lines;
  bool embedded = false;
};

TFirmwareText firmwareText() {
  const TFW_SELECTION &selection = FW_Selection();
  if (!selection.fwFile.isEmpty() && !selection.fwLines.isEmpty())
    return {selection.fwLines, false};
  FW_InitResources();
  TFirmwareText text{{}, true};
  RES_LoadText(QStringLiteral("FIRMWARE"), &text.lines);
  return text;
}

uint64_t textChars(const QStringList &lines) {
  return lines.join(QStringLiteral("\r\n")).size() + (lines.isEmpty() ? 0 : 2);
}

// The boot loader writes the application; the executive's CRC proves what
// it wrote, then the new firmware must run.
void writeApplication(const TUpdatePlan &plan) {
  UPD().phase = TUpdPhase::BootLoader;
  if (!BL_AwaitStart())
    return;
  BL_Program(plan.image, plan.geometry, plan.executiveRows, plan.configBytes);
  UPD().phase = TUpdPhase::Finishing;
  if (UPD_Ok() && plan.options.verify)
    UPD_VerifyImageCrc(plan);
  if (UPD_Ok() && plan.options.verify)
    UPD_CheckApplication(plan.imageVersion);
}

// Result line, sound and times. A live run that failed after the boot
// loader took over is restarted by a reset pulse; before that the old
// firmware still runs and a pulse would start a half-written boot area.
void finishRun(const TUpdatePlan &plan, bool loaderStarted, const QDateTime &start, TUPD_RESULT &result) {
  const QDateTime end = QDateTime::currentDateTime();
  JOB_Log(QStringLiteral("FIRMWARE FINISHED"));
  result.ok = UPD_Ok();
  result.code = UPD().error;
  result.message = UPD().text;
  if (plan.useFlushy && result.ok) {
    JOB_Log(QStringLiteral("RESULT SUCCESS"));
  } else if (plan.useFlushy) {
    JOB_Log(QStringLiteral("RESULT ERROR (E%1)=<%2>").arg(result.code).arg(result.message));
    if (loaderStarted) {
      setUpdateEnabled(false);
      UPD_ResetPulse();
      setUpdateEnabled(true);
    }
  } else {
    JOB_Log(QStringLiteral("result:") + (result.ok ? QStringLiteral("OK") : QStringLiteral("FAIL")));
  }
  SND_Play(result.ok ? SND_UpdateSuccess : SND_UpdateFailure);
  JOB_Log(QStringLiteral("end:") + FMT_FileStamp(end));
  JOB_Log(QStringLiteral("duration:") + FMT_Duration(uint32_t(start.secsTo(end)), false));
}
} // namespace

TUPD_RESULT updateFirmware(const TUPD_OPTIONS &options) {
  TUPD_RESULT result;
  UI_SetBusy(true);
  // One error record per run: nothing of an earlier run's in-circuit
  // error may decide this one.
  UPD_Clear();
  PIC_ClearError();
  TUpdatePlan plan;
  plan.options = UPD_ReadOptions(options);
  UPD().debug = plan.options.debug;
  plan.part = PIC_CatalogueEntry(chipType);
  FLS_Defaults(chipType, plan.geometry);

  SER().serPurge();
  DEV_ReadIdentity();
  const TDEVICE_INFO identity = DEV_ReadIdentity();
  const TFLUSHY_CAPA offered = FLS_Query(false);
  const bool hasFlushy = offered.capa == FLS_ServiceCapa;
  if (hasFlushy)
    plan.geometry = offered;
  plan.useFlushy = hasFlushy && plan.options.live;
  LOG_Write(QStringLiteral("hasFlushy=<") + trueFalse(hasFlushy) + QLatin1Char('>'));
  LOG_Write(QStringLiteral("useFlushy=<") + trueFalse(plan.useFlushy) + QLatin1Char('>'));

  const QDateTime start = QDateTime::currentDateTime();
  JOB_Log(QStringLiteral("Korvanite ") + SYS_Facts().AppVersion);
  JOB_Log(QStringLiteral("updateFirmware"));
  JOB_Log(QStringLiteral("start:") + FMT_FileStamp(start));
  if (!identity.vers.isEmpty())
    logIdentity(identity, plan.geometry);
  LOG_Write(QStringLiteral("FLUNA=<>"));

  bool loaderStarted = false;
  const TFirmwareText firmware = firmwareText();
  if (firmware.lines.isEmpty()) {
    UPD_Fail(UPD_E_NO_FIRMWARE, QStringLiteral("NO FIRMWARE"));
  } else {
    setUpdateEnabled(false);
    plan.testImage = firmware.embedded && FW_EmbeddedFirmwareIsTestImage();
    if (UPD_LoadImage(firmware.lines, identity.vers, plan) &&
        (!plan.testImage || UPD_TestImageAllowed(plan, QStringLiteral("FIRMWARE")))) {
      UPD().phase = plan.useFlushy ? TUpdPhase::LiveBootArea : TUpdPhase::InCircuit;
      // A stop asked before the first write ends the run here.
      UPD_GoOn();
    }
    if (UPD_Ok() && plan.useFlushy) {
      result.mode = QStringLiteral("LIVE");
      loaderStarted = UPD_WriteBootAreaLive(plan);
    } else if (UPD_Ok()) {
      result.mode = UPD_WriteBootAreaInCircuit(plan, textChars(firmware.lines));
    }
    if (UPD_Ok())
      writeApplication(plan);
    plan.image.clear();
    setUpdateEnabled(true);
  }
  finishRun(plan, loaderStarted, start, result);
  UI_SetBusy(false);
  return result;
}
