#include "firmware/import_file.h"

#include "device/link_supervisor.h"
#include "device/panel_state.h"
#include "firmware/firmware_selection.h"
#include "firmware/firmware_signature.h"
#include "firmware/update_state.h"
#include "foundation/base64.h"
#include "foundation/checksum.h"
#include "foundation/job.h"
#include "foundation/protection_keys.h"
#include "foundation/seal.h"
#include "foundation/shell.h"
#include "foundation/strings.h"
#include "foundation/textfile.h"
#include "hexfile/hex_reader.h"

#include <QFileInfo>

namespace {
enum class TFileKind { None, ParameterList, Firmware };

TFW_DatasetImport &datasetImport() {
  static TFW_DatasetImport hook = nullptr;
  return hook;
}

QString &refusal() {
  static QString why;
  return why;
}

int32_t &refusalCode() {
  static int32_t code = UPD_E_NO_FIRMWARE;
  return code;
}

bool refuse(const QString &why, int32_t code = UPD_E_NO_FIRMWARE) {
  refusal() = why;
  refusalCode() = code;
  return false;
}

TFileKind classify(const QStringList &lines) {
  if (lines.isEmpty())
    return TFileKind::None;
  const QString first = STR_RemoveSpaces(lines.first()).toUpper();
  // Firmware wins when both hold.
  if (first.contains(QStringLiteral(":020000040000FA")))
    return TFileKind::Firmware;
  if (first.contains(QStringLiteral("TMV480ZPARAMETERLIST")))
    return TFileKind::ParameterList;
  return TFileKind::None;
}

bool hasTextExtension(const QFileInfo &file) {
  const QString suffix = file.suffix().toLower();
  return suffix == QStringLiteral("txt") || suffix == QStringLiteral("hex");
}

// Base64 unwrapping (unless the text is sealed as it stands), unsealing and
// the checksum; false leaves the lines not to be trusted.
bool openProtectedText(QStringList &lines) {
  if (!lines.isEmpty() && !lines.first().toUpper().contains(QStringLiteral("ABSQUALUATION DATA")))
    B64_DecodeText(lines);
  const qsizetype count = lines.size();
  if (!SEAL_Open(lines, SEAL_DatasetKey()))
    return refuse(lines.size() == count
                      ? QStringLiteral("neither a parameter list nor firmware, plain or sealed")
                      : QStringLiteral("the seal does not hold: the file was changed or cut short"));
  if (!CHK_Verify(lines, CHK_SEED_DATASET))
    return refuse(QStringLiteral("the checksum does not match: the file was changed or cut short"));
  CHK_Strip(lines);
  return true;
}

bool takeFirmware(const QString &fileName, const QStringList &lines, bool onlyNewer) {
  const TFW_SIGNATURE signature = FW_ReadSignature(lines);
  // A text the reader stops in says where, as the update would.
  if (hErrorObject().cod != 0)
    return refuse(QStringLiteral("IHEX READ ERROR %1 %2").arg(hErrorObject().cod).arg(hErrorText()),
                  UPD_E_HEX);
  if (!signature.ok || signature.version.isEmpty())
    return refuse(QStringLiteral("firmware without a version signature"));
  TFW_SELECTION &selection = FW_Selection();
  if (onlyNewer && signature.version.compare(selection.fwVersion) <= 0)
    return true;
  selection.fwFile = fileName;
  selection.fwVersion = signature.version;
  selection.fwSid = signature.sid;
  selection.fwLines = lines;
  TPanelState &panel = PANEL();
  panel.devVerColour = QColor();
  panel.devVerBold = false;
  // The next link check identifies the instrument against the new selection.
  LinkMonitor_Update(LINK_DeviceMonitor(), false);
  panel.updateCaption = FW_UpdateCaption(QStringLiteral("FLASH"));
  SHELL().panelChanged();
  return true;
}

bool importLines(const QString &fileName, QStringList lines, bool onlyNewer, const TDS_OPTIONS &options) {
  TFileKind kind = classify(lines);
  // A seal that does not open or a checksum that does not match is refused,
  // whatever the text looks like afterwards.
  if (kind == TFileKind::None) {
    if (!openProtectedText(lines))
      return false;
    kind = classify(lines);
  }
  switch (kind) {
  case TFileKind::Firmware: return takeFirmware(fileName, lines, onlyNewer);
  case TFileKind::ParameterList:
    // The file's line says how the import ended, not only that it was taken.
    if (LINK_DeviceMonitor().state == LINK_Present && datasetImport() != nullptr)
      return datasetImport()(lines, options);
    return true;
  case TFileKind::None: return true;
  }
  return false;
}
} // namespace

void FW_SetDatasetImportHook(TFW_DatasetImport hook) { datasetImport() = hook; }

QString FW_ImportRefusal() { return refusal(); }

int32_t FW_ImportRefusalCode() { return refusalCode(); }

bool ImportFile(const QString &fileName, bool onlyNewer, const TDS_OPTIONS &options) {
  if (!UI_RequestAbort())
    return false;
  bool result = false;
  refuse({});
  const QFileInfo file(fileName);
  QStringList lines;
  QString why;
  if (!file.exists())
    refuse(QStringLiteral("no such file"));
  else if (!file.isFile())
    refuse(QStringLiteral("not a regular file"));
  else if (!hasTextExtension(file))
    refuse(QStringLiteral("not a .txt or .hex file"));
  else if (!TXT_ReadFile(fileName, lines, nullptr, TXT_MaxFirmwareBytes, &why))
    refuse(why);
  else
    result = importLines(fileName, lines, onlyNewer, options);
  if (!refusal().isEmpty())
    JOB_Log(QStringLiteral("refused: ") + refusal());
  JOB_Log("ImportFile \"" + fileName + "\" " + (result ? "OK" : "FAILED"));
  SND_Result(result);
  return result;
}
