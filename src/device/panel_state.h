#pragma once
// What the main window shows of the instrument, owned by the core so tests
// can assert on exactly what the user sees. The window only copies it onto
// its controls when the shell is told the panel changed.
#include "device/panel_colours.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>

struct TKeyLook {
  QColor fill{PANEL_Gray};
  QColor outline{PANEL_Black};
  int outlineWidth = 1;
};

struct TPanelState {
  // Side panel
  QString deviceLabel;          // LB_Device
  QColor deviceColour;          // SHP_Device
  bool captionsVisible = false; // "PRJ" ... "HRS"
  QString devType, devSer, devVer, devPcb, devPrj, devPrd, devOpt, devHrs;
  QString devVerHint;
  QColor devVerColour; // invalid: the window's text colour
  bool devVerBold = false;
  bool updateAreaVisible = false; // SHP_Update
  QColor updateColour;            // invalid: the button-face colour
  QString updateCaption;          // BTN_PicUpdate, "FLASH\r<version>"
  bool updateEnabled = false;
  // Key panel
  QColor sysLed{PANEL_Silver};
  QColor pwrLed{PANEL_Silver};
  std::array<TKeyLook, 6> keys;
  uint32_t heldKeys = 0;    // KEY_HeldBits
  uint32_t latchedKeys = 0; // pressed since the last key frame

  // Display mirror, 500 x 200
  QImage display;
  // The reply last drawn and the picture it gave: an unchanged display is
  // not drawn again as long as nobody replaced or cleared the picture.
  QByteArray drawnReply;
  qint64 drawnKey = 0;
};

// The one panel of the process.
TPanelState &PANEL();
void PANEL_ResetForTests();
