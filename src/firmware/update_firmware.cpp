#include "firmware/update_firmware.h"

#include "device/link_identity.h"
#include "device/panel_state.h"
#include "firmware/boot_loader_transfer.h"
#include "firmware/executive_path.h"
#include "firmware/firmware_resource.h"
#include "firmware/firmware_selection.h"
#include "firmware/firmware_signature.h"
#include "firmware/flash_service.h"
#include "firmware/update_application_check.h"
#include "firmware/update_state.h"
#include "foundation/bytes.h"
#include "foundation/facts.h"
#include "foundation/format.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "foundation/resources.h"
#include "foundation/settings.h"
#include "foundation/shell.h"
#include "foundation/strings.h"
#include "foundation/tick.h"
#include "hexfile/hex_reader.h"
#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"
#include "seriallink/cbus_pin_map.h"
#include "seriallink/ser_obj.h"

#include <QDateTime>

namespace {
constexpr int chipType = 2;
constexpr uint32_t imageSize = 0x2100000;
constexpr uint32_t configHexAddress = 0x1F00008;
constexpr int configCount = 8;
constexpr uint32_t leaMinimum = 0x1000;
constexpr uint32_t icspSettleMs = 100;
constexpr uint64_t estimateShownAbove = 30;
const QString flash = QStringLiteral("Flash");

QString trueFalse(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

bool setting(int override, const QString &key, const QString &defaultValue, bool numeric) {
  if (override >= 0)
    return override != 0;
  QString value = CFG_ReadValue(flash, key, defaultValue);
  // No settings file to read (a tool started without one): the default.
  if (value.isEmpty())
    value = defaultValue;
  return numeric ? STR_ToInt(value) != 0 : STR_ToBool(value);
}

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

QString modeText(const QString &device, const QString &image) {
  if (device.isEmpty() || image.isEmpty())
    return QStringLiteral("RECOVER");
  const int order = QString::compare(image, device, Qt::CaseSensitive);
  return order > 0   ? QStringLiteral("UPGRADE")
         : order < 0 ? QStringLiteral("DOWNGRADE")
                     : QStringLiteral("UPDATE");
}

QByteArray configBytesOf(const QByteArray &image, uint32_t aHi) {
  QByteArray bytes;
  for (int k = 0; k < configCount; ++k) {
    const uint32_t address = configHexAddress + 4 * uint32_t(k);
    if (aHi <= address)
      break;
    bytes.append(image[qsizetype(address)]);
  }
  return bytes;
}

uint32_t lastUsedAddress(const QByteArray &mask, const TFLUSHY_CAPA &capa) {
  const uint32_t limit = std::min<uint32_t>(capa.rowCount * capa.rowAdr * 2, uint32_t(mask.size()));
  for (uint32_t a = limit; a-- > 0;)
    if (mask[qsizetype(a)] != 0)
      return a;
  return 0;
}

// Live mode: the running firmware rewrites the boot loader area. A failed
// erase or write leaves that area incomplete: the boot loader is then not
// started. A stop asked meanwhile waits for the boot loader's rows, so it
// never leaves a working instrument without one.
void writeBootAreaLive(const QByteArray &image, TFLUSHY_CAPA &capa) {
  JOB_Log(QStringLiteral("MODE=<LIVE>"));
  capa = FLS_Query(true);
  const uint32_t pageAdr = capa.rowAdr * capa.rowsPerPage;
  for (uint32_t a = capa.bootAdrFirst; UPD_Ok() && pageAdr > 0 && a < capa.bootAdrLast; a += pageAdr) {
    if (SYS_Facts().Devl)
      LOG_Write(QStringLiteral("rasier=0x") + PIC_Hex(a, 8));
    if (!FLS_ErasePage(a))
      UPD_Fail(UPD_E_SERVICE_ERASE, QStringLiteral("FLUSH ERASE PAGE FAILED 0x") + PIC_Hex(a, 6));
  }
  uint32_t a = capa.bootAdrFirst;
  for (uint32_t r = capa.bootRowFirst; UPD_Ok() && r <= capa.bootRowLast; ++r, a += capa.rowAdr) {
    const TImageRow row = PIC_ReadImageRow(image, int(2 * a), int(PIC_CatalogueEntry(chipType).instPerRow));
    if (!row.hasData) {
      if (UPD().debug)
        LOG_Write(QStringLiteral("skippy=0x") + PIC_Hex(a, 8));
      continue;
    }
    if (SYS_Facts().Devl)
      LOG_Write(QStringLiteral("proggy=0x") + PIC_Hex(a, 8) + QLatin1Char(' ') + BYT_ToHex(row.packed));
    if (!FLS_WriteRow(a, row.packed))
      UPD_Fail(UPD_E_SERVICE_WRITE, QStringLiteral("FLUSH WRITE ROW FAILED 0x") + PIC_Hex(a, 6));
  }
  if (!UPD_Ok()) {
    JOB_Log(QStringLiteral("boot loader area incomplete: the next run recovers the instrument in circuit"));
    return;
  }
  FLS_EnterLoader();
}

// In circuit: ICSP entry, the part, the executive, and the boot loader area
// written by ICSP. Returns the mode's name.
QString writeBootAreaInCircuit(const QByteArray &image, const TFLUSHY_CAPA &capa, bool useExecutive,
                               bool verify, QStringList &execRows, const QByteArray &configBytes,
                               const QStringList &firmware) {
  QString mode = QStringLiteral("PRIME");
  PIC_ClearError();
  PIC_WriteCBus(CBUS_ProgrammerIdle);
  PIC_DriveCtrlBits(true);
  SYS_WaitMs(icspSettleMs);
  PIC_EnterIcsp();
  const uint32_t t = SYS_GetTick();
  const TCHIP_CONNECTION chip = FW_ConnectChip(useExecutive);
  const uint32_t t0 = SYS_GetTick() - t;
  UPD_Fail(PIC().err.cod, PIC().err.msg);
  if (UPD_Ok() && !chip.executive && useExecutive && !FW_LoadExecutive(execRows))
    UPD_Fail(UPD_E_EXECUTIVE, QStringLiteral("EXECUTIVE failed"));
  if (UPD_Ok()) {
    const bool recovery = useExecutive && chip.executive;
    mode = recovery ? QStringLiteral("RECOVERY") : QStringLiteral("PRIME");
    JOB_Log(QStringLiteral("MODE=<") + mode + QLatin1Char('>'));
    const uint64_t fs = firmware.join(QStringLiteral("\r\n")).size() + (firmware.isEmpty() ? 0 : 2);
    const uint64_t es = execRows.join(QStringLiteral("\r\n")).size() + (execRows.isEmpty() ? 0 : 2);
    const uint64_t u = UPD_Estimate(t0, fs, es, !execRows.isEmpty(), recovery);
    LOG_Write(QStringLiteral("tt0=%1 tt1=%2 fs=%3 es=%4").arg(t0).arg(u).arg(fs).arg(es));
    if (u > estimateShownAbove)
      JOB_Log(QStringLiteral("estimated duration:%1min").arg((u + 159) / 60));
    FW_ProgramChip(image, capa, execRows, configBytes, recovery, verify);
  }
  if (UPD().debug)
    JOB_Log(QStringLiteral("REBOOT"));
  SER().serPurge();
  UPD_ResetPulse();
  return mode;
}

QStringList firmwareText() {
  const TFW_SELECTION &selection = FW_Selection();
  if (!selection.fwFile.isEmpty() && !selection.fwLines.isEmpty())
    return selection.fwLines;
  FW_InitResources();
  QStringList lines;
  RES_LoadText(QStringLiteral("FIRMWARE"), &lines);
  return lines;
}
} // namespace

TUPD_RESULT updateFirmware(const TUPD_OPTIONS &options) {
  TUPD_RESULT result;
  UI_SetBusy(true);
  UPD_Clear();
  UPD().debug = setting(options.debug, QStringLiteral("Debug"), QStringLiteral("0"), false);
  const bool useExecutive =
      setting(options.useExecutive, QStringLiteral("UseExecutive"), QStringLiteral("1"), false);
  const bool live = setting(options.live, QStringLiteral("Experimental"), QStringLiteral("1"), true);
  const bool verify = setting(-1, QStringLiteral("Verify"), QStringLiteral("1"), false);
  TFLUSHY_CAPA capa;
  FLS_Defaults(chipType, capa);

  SER().serPurge();
  DEV_ReadIdentity();
  const TDEVICE_INFO identity = DEV_ReadIdentity();
  const TFLUSHY_CAPA offered = FLS_Query(false);
  const bool hasFlushy = offered.capa == FLS_ServiceCapa;
  if (hasFlushy)
    capa = offered;
  else
    FLS_Defaults(chipType, capa);
  const QString deviceVersion = identity.vers;
  const bool useFlushy = hasFlushy && live;
  LOG_Write(QStringLiteral("hasFlushy=<") + trueFalse(hasFlushy) + QLatin1Char('>'));
  LOG_Write(QStringLiteral("useFlushy=<") + trueFalse(useFlushy) + QLatin1Char('>'));

  const QDateTime start = QDateTime::currentDateTime();
  JOB_Log(QStringLiteral("Korvanite ") + SYS_Facts().AppVersion);
  JOB_Log(QStringLiteral("updateFirmware"));
  JOB_Log(QStringLiteral("start:") + FMT_FileStamp(start));
  if (!deviceVersion.isEmpty())
    logIdentity(identity, capa);
  LOG_Write(QStringLiteral("FLUNA=<>"));

  const QStringList firmware = firmwareText();
  if (firmware.isEmpty()) {
    UPD_Fail(UPD_E_NO_FIRMWARE, QStringLiteral("NO FIRMWARE"));
  } else {
    setUpdateEnabled(false);
    QByteArray image(imageSize, char(0xFF));
    QByteArray mask(imageSize, char(0));
    uint32_t byt = 0, aLo = 0, aHi = 0;
    const int32_t readError =
        hLoadFromTSLHex(firmware, image, &mask, 0, imageSize, 0, imageSize - 1, byt, aLo, aHi, false);
    if (readError != 0)
      UPD_Fail(UPD_E_HEX, QStringLiteral("IHEX READ ERROR %1").arg(readError));
    QString imageVersion;
    QByteArray configBytes;
    if (UPD_Ok()) {
      imageVersion = FW_ScanSignature(image, byt).version;
      JOB_Log(modeText(deviceVersion, imageVersion) + QLatin1Char(' ') + deviceVersion +
              QStringLiteral(" ==> ") + imageVersion);
      configBytes = configBytesOf(image, aHi);
      if (UPD().debug)
        LOG_Write(QStringLiteral("flusi=<") + BYT_ToHex(configBytes) + QLatin1Char('>'));
      const uint32_t lea = lastUsedAddress(mask, capa);
      if (lea < leaMinimum)
        UPD_Fail(UPD_E_LEA, QStringLiteral("STRANGE LEA DETECTED 0x") + PIC_Hex(lea, 8));
      if (SYS_Facts().Devl)
        LOG_Write(QStringLiteral("lea=0x") + PIC_Hex(lea, 8));
      if (UPD().debug && capa.rowAdr > 0)
        LOG_Write(QStringLiteral("APPL amin=0x%1 amax=0x%2 lea=0x%3")
                      .arg(PIC_Hex(aLo, 8), PIC_Hex(aHi, 8),
                           PIC_Hex((2 * capa.rowAdr + lea - 1) / capa.rowAdr / 2, 8)));
      LOG_Write(QStringLiteral("cpu=<") + PIC_CatalogueEntry(chipType).name + QLatin1Char('>'));
      LOG_Write(QStringLiteral("instPerRow=<%1>").arg(PIC_CatalogueEntry(chipType).instPerRow));
    }
    QStringList execRows;
    if (UPD_Ok()) {
      UPD().phase = useFlushy ? TUpdPhase::LiveBootArea : TUpdPhase::InCircuit;
      // A stop asked before the first write ends the run here.
      UPD_GoOn();
    }
    if (UPD_Ok()) {
      if (useFlushy) {
        result.mode = QStringLiteral("LIVE");
        writeBootAreaLive(image, capa);
      } else {
        result.mode =
            writeBootAreaInCircuit(image, capa, useExecutive, verify, execRows, configBytes, firmware);
      }
    }
    if (UPD_Ok())
      UPD().phase = TUpdPhase::BootLoader;
    if (UPD_Ok() && BL_AwaitStart()) {
      BL_Program(image, capa, execRows, configBytes);
      UPD().phase = TUpdPhase::Finishing;
      if (UPD_Ok() && verify)
        UPD_CheckApplication(imageVersion);
    }
    setUpdateEnabled(true);
  }

  const QDateTime end = QDateTime::currentDateTime();
  JOB_Log(QStringLiteral("FIRMWARE FINISHED"));
  result.ok = UPD_Ok() && PIC().err.cod == 0;
  result.code = UPD().error;
  result.message = UPD().text;
  if (useFlushy && result.ok) {
    JOB_Log(QStringLiteral("RESULT SUCCESS"));
  } else if (useFlushy) {
    JOB_Log(QStringLiteral("RESULT ERROR (E%1)=<%2>").arg(result.code).arg(result.message));
    setUpdateEnabled(false);
    UPD_ResetPulse();
    setUpdateEnabled(true);
  } else {
    JOB_Log(QStringLiteral("result:") + (result.ok ? QStringLiteral("OK") : QStringLiteral("FAIL")));
  }
  SND_Play(result.ok ? SND_UpdateSuccess : SND_UpdateFailure);
  JOB_Log(QStringLiteral("end:") + FMT_FileStamp(end));
  JOB_Log(QStringLiteral("duration:") + FMT_Duration(uint32_t(start.secsTo(end)), false));
  UI_SetBusy(false);
  return result;
}
