#pragma once
// The entry check of the device monitor: reads the instrument's identity,
// fills the side panel and compares its firmware with the selected one.
#include "device/link_identity.h"

#include <QColor>
#include <QString>

// True when the instrument answered with a version.
bool FW_CheckDevice();

struct TFW_UPDATE_MODE {
  QString word;  // "FLASH", "UPGRADE", "DOWNGRADE" or "UPDATE"
  QColor colour; // invalid: the button face
};

struct TFW_VERSION_LOOK {
  QColor colour;
  bool bold = false;
};

// Both compare the selected version and SID with the instrument's, by
// character codes.
TFW_UPDATE_MODE FW_UpdateMode(const QString &fwVersion, const QString &fwSid, const TDEVICE_INFO &info);
TFW_VERSION_LOOK FW_VersionLook(const QString &fwVersion, const QString &fwSid, const TDEVICE_INFO &info);
