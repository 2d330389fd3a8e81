#pragma once
// Colours and outlines of the mirrored key panel from the instrument's
// front-panel status.
#include "device/panel_state.h"
#include "device/panel_status.h"

#include <QColor>

// Fill of a key shape for the key's state byte.
QColor PANEL_KeyFillColour(uint8_t state);
// The system LED from status byte 10; only bits 1..0 count.
QColor PANEL_SysLedColour(uint8_t ledByte);
TKeyLook PANEL_KeyLook(const TPanelStatus &status, int key);
