#pragma once
// FTDI devices as the kernel sees them in sysfs. Reading sysfs needs no
// access to the device itself, so a device the user may not open yet still
// shows up (and its open can then say why it fails).
#include <QString>
#include <vector>

struct TUsbFtdiDevice {
  QString serial;
  QString description;
  int productId = 0;
  int busNumber = 0;
  int deviceNumber = 0;
  int ttyIndex = -1; // n of /dev/ttyUSBn on the first interface, -1 when none
  // The kernel's serial driver shows the chip's latency timer; -1 when it
  // does not hold the device.
  int latencyMs = -1;
};

// The FTDI vendor id and the product ids of its USB-serial chips.
inline constexpr int USB_FtdiVendorId = 0x0403;
bool USB_IsFtdiSerialProduct(int productId);

std::vector<TUsbFtdiDevice> USB_ScanFtdiDevices(const QString &devicesFolder = "/sys/bus/usb/devices");
