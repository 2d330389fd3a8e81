#pragma once
// The window's own words: each from the dictionary, its English text as the
// default, so another dictionary translates them. The core's words on the
// panel (the update button's mode, the device label) and the update's stage
// names are looked up here when the window shows them.
#include "firmware/update_state.h"

#include <QString>
#include <cstdint>

enum TWindowText : uint32_t {
  WIN_Abort = 0x60010,
  WIN_Ok = 0x60011,
  WIN_Stopping = 0x60012,
  WIN_Upgrade = 0x60020,
  WIN_Downgrade = 0x60021,
  WIN_Update = 0x60022,
  WIN_Flash = 0x60023,
  WIN_TestImage = 0x60024,
  WIN_NoDevice = 0x60030,
  WIN_StageErase = 0x60040,
  WIN_StageBootArea = 0x60041,
  WIN_StageRows = 0x60042,
  WIN_StageConfiguration = 0x60043,
  WIN_StageVerify = 0x60044,
  WIN_StageInCircuit = 0x60045,
  WIN_StageApplication = 0x60046,
  WIN_Seconds = 0x60050,        // "%1 s"
  WIN_MinutesSeconds = 0x60051, // "%1 min %2 s"
  WIN_Close = 0x60060,
  WIN_AboutVersion = 0x60070, // "Version %1"
  WIN_AboutMaker = 0x60071,
  WIN_AboutInstruments = 0x60072,
  WIN_HintNoAdapter = 0x60080,
  WIN_HintNoFirmware = 0x60081,
  WIN_MenuNoAdapter = 0x60090,
  WIN_MenuNoAnswer = 0x60091,
};

QString WIN_Text(TWindowText id);
// "UPGRADE\rG01.05" with its word in the chosen language; the version and
// any word the window does not know stay as they are.
QString WIN_UpdateCaption(const QString &caption);
// The device label: an adapter's serial stays, "no device" is translated.
QString WIN_DeviceLabel(const QString &label);
// The stage of an update as the bar names it; empty before the first.
QString WIN_StageName(const TUpdProgress &run);
// "12 s", "3 min 05 s".
QString WIN_DurationText(uint64_t ms);
