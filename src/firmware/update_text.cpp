#include "firmware/update_text.h"

#include "firmware/firmware_resource.h"
#include "firmware/firmware_selection.h"
#include "foundation/resources.h"

TFirmwareText FW_RunText() {
  const TFW_SELECTION &selection = FW_Selection();
  if (!selection.fwFile.isEmpty() && !selection.fwLines.isEmpty())
    return {selection.fwLines, false};
  FW_InitResources();
  TFirmwareText text{{}, true};
  RES_LoadText(QStringLiteral("FIRMWARE"), &text.lines);
  return text;
}
