#pragma once
// What a device name given to serOpen stands for.
#include "seriallink/ftdi_adapter.h"
#include "seriallink/ser_records.h"

#include <QString>

struct TSerDeviceName {
  int32_t portType = SER_NONE; // SER_NONE also for a COM name out of range
  QString comPath;             // COM: the system's serial device
  QString serial;              // USB and RMCAN: the adapter's serial number
};

// Case is ignored. A path (/dev/ttyUSB0, /dev/pts/3) is a COM port; COMn
// (n = 1..256) is the system's n-th serial port, /dev/ttyS(n-1).
TSerDeviceName SER_ClassifyDevice(const QString &_dev);

// The discovery entry of an FTDI device: "USB:[" serial "]", then " " and
// the description, then " {COMn}" when the driver gives a number up to 256.
QString SER_UsbEntry(const TFtdiDeviceInfo &info);
