#include "firmware/firmware_selection.h"

#include "device/panel_state.h"
#include "firmware/firmware_signature.h"
#include "foundation/log.h"

TFW_SELECTION &FW_Selection() {
  static TFW_SELECTION selection;
  return selection;
}

void FW_ResetSelectionForTests() { FW_Selection() = TFW_SELECTION{}; }

QString FW_UpdateCaption(const QString &word) { return word + u'\r' + FW_Selection().fwVersion; }

void FW_SelectEmbedded() {
  const TFW_SIGNATURE signature = FW_EmbeddedSignature();
  TFW_SELECTION &selection = FW_Selection();
  selection.fwVersion = signature.version;
  selection.fwSid = signature.sid;
  if (!signature.ok) {
    LOG_Write(QStringLiteral("Embedded firmware has no ID signature"));
    return;
  }
  PANEL().updateCaption = FW_UpdateCaption(QStringLiteral("FLASH"));
  LOG_Write("inf=<" + signature.version + "> sid=<" + signature.sid + ">");
}
