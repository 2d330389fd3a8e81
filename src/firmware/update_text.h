#pragma once
// The firmware text a run writes or compares: the imported file when one
// is selected, else the image the tool carries.
#include <QStringList>

struct TFirmwareText {
  QStringList lines; // empty: no firmware at all
  bool embedded = false;
};

TFirmwareText FW_RunText();
