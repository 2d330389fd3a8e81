#pragma once
// The table of adapter backends. Built-in ones come first (libftdi1, the
// vendor's D2XX library where installed, virtual adapters over TCP), then
// those registered at run time (tests, the in-process simulator). When two
// backends list the same serial number, the first in the table wins.
#include "seriallink/ftdi_adapter.h"

#include <QStringList>
#include <memory>
#include <vector>

struct TFTDI_DATA {
  bool present = false; // at least one backend can be used
  // The vendor's D2XX library's version, 8 upper-case hex digits; empty
  // without it (libftdi1 is not loaded before an adapter is opened).
  QString libVers;
  QString drvVers;
  QString dllVers;
};

struct TFtdiListedDevice {
  TFtdiDeviceInfo info;
  std::shared_ptr<TFtdiBackend> backend;
};

void FTDI_RegisterBackend(std::shared_ptr<TFtdiBackend> backend);
void FTDI_UnregisterBackend(const std::shared_ptr<TFtdiBackend> &backend);

// Every backend in table order; each serial number once.
std::vector<TFtdiListedDevice> FTDI_ListDevices();
// The first backend that opens the serial wins. On failure returns null and
// sets status to the most telling failure (not-found only when no backend
// knew the device).
std::unique_ptr<TFtdiAdapter> FTDI_OpenBySerial(const QString &serial, int &status);

// Every backend's adapters that did not answer their last request.
std::vector<TFtdiUnanswered> FTDI_Unanswered();

// The backends in table order, by name.
QStringList FTDI_BackendNames();

// Filled when the table is built.
const TFTDI_DATA &FTDI_DATA();

// Builds the built-in backends afresh (re-reading the virtual adapter
// endpoints) and drops registered ones; for tests.
void FTDI_ResetBackends();
