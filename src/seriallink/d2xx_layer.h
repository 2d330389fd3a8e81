#pragma once
// The driver layer under the port object: one adapter at a time in a
// process-wide handle slot, the line settings last given to it, and the
// wrappers that record each call's status and, while error reports are on,
// show a modal box for a failure.
#include "seriallink/ftdi_adapter.h"

#include <QString>
#include <functional>
#include <memory>

// " - Invalid handle..." etc.; empty for an unknown status.
QString D2XX_StatusText(int status);

class TD2xxLayer {
public:
  // Runs op on the adapter in the slot (no adapter: invalid handle), records
  // the status and reports a failure under label.
  int call(const char *label, const std::function<int(TFtdiAdapter &)> &op);
  // As call, never with a box (validity checks, listing).
  int quietCall(const std::function<int(TFtdiAdapter &)> &op);

  int openBySerial(const QString &serial);
  int close();
  bool hasDevice() const { return adapter != nullptr; }
  bool simulated() const { return adapter != nullptr && adapter->simulated(); }

  int lastStatus = FT_OK;
  // The serial number last opened, and whether a call on that adapter has
  // failed since: what tells a pulled adapter from a silent instrument.
  QString openedSerial;
  bool failedSinceOpen = false;
  bool showErrors = true; // D2XX_ShowErrors
  int baud = 9600;
  int dataBits = 8;
  int stopBits = 0; // 0 one, 2 two
  int parity = 0;
  uint16_t flowControl = 0;
  uint8_t xon = 0x11;
  uint8_t xoff = 0x13;

private:
  int record(const char *label, int status);
  int run(const std::function<int(TFtdiAdapter &)> &op);

  std::unique_ptr<TFtdiAdapter> adapter;
};
