#include "seriallink/usb_sysfs_scan_linux.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <array>

namespace {
QString readAttribute(const QDir &device, const QString &name) {
  QFile file(device.filePath(name));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  // Attributes are one short line; a bounded read keeps odd files harmless.
  return QString::fromUtf8(file.read(256)).trimmed();
}

int readHex(const QDir &device, const QString &name) {
  bool ok = false;
  const int value = readAttribute(device, name).toInt(&ok, 16);
  return ok ? value : -1;
}

int readDecimal(const QDir &device, const QString &name, int missing = 0) {
  bool ok = false;
  const int value = readAttribute(device, name).toInt(&ok, 10);
  return ok ? value : missing;
}

QString firstInterfaceFolder(const QDir &device) { return device.filePath(device.dirName() + ":1.0"); }

int firstInterfaceTty(const QDir &device) {
  const QDir firstInterface(firstInterfaceFolder(device));
  const QStringList ttys = firstInterface.entryList({"ttyUSB*"}, QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString &tty : ttys) {
    bool ok = false;
    const int index = tty.mid(6).toInt(&ok);
    if (ok && index >= 0)
      return index;
  }
  return -1;
}
} // namespace

bool USB_IsFtdiSerialProduct(int productId) {
  static constexpr std::array<int, 5> products{0x6001, 0x6010, 0x6011, 0x6014, 0x6015};
  return std::find(products.begin(), products.end(), productId) != products.end();
}

std::vector<TUsbFtdiDevice> USB_ScanFtdiDevices(const QString &devicesFolder) {
  std::vector<TUsbFtdiDevice> found;
  const QDir root(devicesFolder);
  const QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString &name : names) {
    if (name.contains(':')) // an interface, not a device
      continue;
    const QDir device(root.filePath(name));
    if (readHex(device, "idVendor") != USB_FtdiVendorId)
      continue;
    TUsbFtdiDevice entry;
    entry.productId = readHex(device, "idProduct");
    if (!USB_IsFtdiSerialProduct(entry.productId))
      continue;
    entry.serial = readAttribute(device, "serial");
    entry.description = readAttribute(device, "product");
    entry.busNumber = readDecimal(device, "busnum");
    entry.deviceNumber = readDecimal(device, "devnum");
    entry.ttyIndex = firstInterfaceTty(device);
    if (entry.ttyIndex >= 0) {
      const QDir tty(firstInterfaceFolder(device) + "/ttyUSB" + QString::number(entry.ttyIndex));
      entry.latencyMs = readDecimal(tty, "latency_timer", -1);
    }
    found.push_back(entry);
  }
  return found;
}
