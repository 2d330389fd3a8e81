#include "firmware/device_check.h"

#include "device/frame_protocol.h"
#include "device/link_supervisor.h"
#include "device/panel_colours.h"
#include "device/panel_state.h"
#include "firmware/firmware_resource.h"
#include "firmware/firmware_selection.h"
#include "firmware/update_firmware.h"
#include "firmware/update_plan.h"
#include "foundation/format.h"
#include "seriallink/ser_obj.h"

namespace {
const QColor buildGreen{0, 178, 0};
// Hours with six digits and thousandths.

QString orUnknown(const QString &text) { return text.isEmpty() ? QStringLiteral("?") : text; }
QString serialText(uint32_t serial) { return FMT_UInt(serial, 6, true); }

QString buildHint(const TDEVICE_INFO &info) {
  const QDateTime built = DEV_StampToDateTime(info.stamp);
  return "BUILD:" + QString::number(info.buildID) + ",0x" +
         QStringLiteral("%1").arg(info.uniqueID, 8, 16, QLatin1Char('0')).toUpper() + "," +
         (built.isValid() ? FMT_FileStamp(built) : QString());
}

// The build's test firmware is no upgrade for a real instrument: the
// update would refuse to write it.
bool testImageForHardware(const TFW_SELECTION &selection) {
  return selection.fwFile.isEmpty() && FW_EmbeddedFirmwareIsTestImage() && !SER().serIsSimulated() &&
         !UPD_TestImagesAllowedBySettings();
}

void showIdentity(TPanelState &panel, const TDEVICE_INFO &info) {
  panel.devType = info.proj + "-" + info.proj + "-" +
                  (info.featCOD.isEmpty() ? QString() : info.featCOD + "-") + serialText(info.serial);
  panel.devSer = info.serial == 0 ? QString() : serialText(info.serial);
  panel.devVer = orUnknown(info.vers);
  panel.devPcb = orUnknown(info.pcbID);
  panel.devPrj = orUnknown(info.proj);
  panel.devPrd = FMT_UInt(uint32_t(info.prodY), 4, true) + "." + FMT_UInt(uint32_t(info.prodM), 2, true);
  panel.devOpt = info.featCOD;
  panel.devHrs = FMT_Hours(info.opTime, FMT_PanelHours);
  panel.devVerHint = buildHint(info);
}
} // namespace

TFW_VERSION_LOOK FW_VersionLook(const QString &fwVersion, const QString &fwSid, const TDEVICE_INFO &info) {
  const int order = fwVersion.compare(info.vers);
  if (order < 0)
    return {PANEL_Red, false};
  if (order > 0)
    return {PANEL_Aqua, false};
  if (!fwSid.isEmpty() && fwSid == info.sid)
    return {buildGreen, true};
  return {PANEL_Yellow, false};
}

TFW_UPDATE_MODE FW_UpdateMode(const QString &fwVersion, const QString &fwSid, const TDEVICE_INFO &info) {
  const int order = info.vers.compare(fwVersion);
  if (order < 0)
    return {QStringLiteral("UPGRADE"), PANEL_Lime};
  if (order > 0)
    return {QStringLiteral("DOWNGRADE"), PANEL_Red};
  if (!info.sid.isEmpty() && info.sid != fwSid)
    return {QStringLiteral("UPDATE"), PANEL_Aqua};
  return {QStringLiteral("FLASH"), QColor()};
}

bool FW_CheckDevice() {
  const TDEVICE_INFO info = DEV_ReadIdentity();
  const bool ok = DEV().lastResult == DEV_OK && !info.vers.isEmpty();
  if (ok) {
    // A refused identity leaves the panel to the monitor's absent call.
    const TFW_SELECTION &selection = FW_Selection();
    TPanelState &panel = PANEL();
    showIdentity(panel, info);
    const TFW_VERSION_LOOK look = FW_VersionLook(selection.fwVersion, selection.fwSid, info);
    panel.devVerColour = look.colour;
    panel.devVerBold = look.bold;
    const TFW_UPDATE_MODE mode = testImageForHardware(selection)
                                     ? TFW_UPDATE_MODE{QStringLiteral("TEST IMAGE"), QColor()}
                                     : FW_UpdateMode(selection.fwVersion, selection.fwSid, info);
    panel.updateColour = mode.colour;
    panel.updateCaption = FW_UpdateCaption(mode.word);
  }
  LINK_ShowState();
  return ok;
}
