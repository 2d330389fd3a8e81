#pragma once
#include "device/link_monitor.h"

#include <QString>
#include <functional>

// What the supervisor needs from the firmware area above it, handed in by
// the front end at start-up so this area never includes that one.
struct TLinkFirmwareHooks {
  TLinkCallback selectEmbedded; // the port monitor's start
  TLinkCheck checkDevice;       // the device monitor's entry check
  std::function<QString(const QString &word)> updateCaption;
};

// Keeps the tool connected to the instrument: run LINK_Supervise from a
// 100 ms timer (the interval counted from the end of the work).
// Sets up both link monitors; their start callbacks fill the panel.
void LINK_Initialize(const TLinkFirmwareHooks &hooks);
void LINK_Supervise();
// Only when the tool ends.
void LINK_Disconnect();
// A click on the version label shows its build hint.
void LINK_VersionLabelClicked();
// The configured device name (settings [Config] Device) and back.
void LINK_SetConfiguredDevice(const QString &name);
// Takes [Config] Device from the settings file (writing back the empty
// default when the key is missing).
void LINK_LoadConfiguredDevice(const QString &settingsFile);
QString LINK_ConfiguredDevice();

// Picks the configured device, else the first adapter described exactly
// "TMV-480Z", and tries to open it.
void LINK_ChoosePort();
// Opens the device at 500000 baud; the configured name becomes the opened
// device, empty when the port did not open.
bool LINK_Connect(const QString &device);
// Device label, its colour, the LEDs and caption visibility from the two
// monitors; tells the shell.
void LINK_ShowState();

// Port usable, and instrument answering. Other areas force the device
// monitor to absent with LinkMonitor_Update(LINK_DeviceMonitor(), false).
TLinkMonitor &LINK_PortMonitor();
TLinkMonitor &LINK_DeviceMonitor();
// Forgets monitors and the configured name (tests).
void LINK_ResetForTests();
