#include "seriallink/usb_sysfs_scan_linux.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
void writeAttribute(const QString &folder, const QString &name, const QByteArray &value) {
  QDir().mkpath(folder);
  QFile file(folder + '/' + name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(value + '\n');
}

void addDevice(const QString &root, const QString &name, const QByteArray &vendor, const QByteArray &product,
               const QByteArray &serial) {
  const QString folder = root + '/' + name;
  writeAttribute(folder, "idVendor", vendor);
  writeAttribute(folder, "idProduct", product);
  writeAttribute(folder, "serial", serial);
  writeAttribute(folder, "product", "FT230X Basic UART");
  writeAttribute(folder, "busnum", "1");
  writeAttribute(folder, "devnum", "7");
}

TEST(UsbSysfsScan, FindsFtdiSerialChipsAndTheirTty) {
  QTemporaryDir root;
  addDevice(root.path(), "1-1", "0403", "6015", "FT5XK0AB");
  QDir().mkpath(root.path() + "/1-1/1-1:1.0/ttyUSB3");
  addDevice(root.path(), "1-2", "0403", "6001", "NOTTY");
  addDevice(root.path(), "1-3", "0403", "1234", "OTHERCHIP");
  addDevice(root.path(), "2-1", "1a86", "6015", "OTHERMAKER");
  addDevice(root.path(), "1-1:1.0", "0403", "6015", "INTERFACE");

  const std::vector<TUsbFtdiDevice> found = USB_ScanFtdiDevices(root.path());
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].serial, "FT5XK0AB");
  EXPECT_EQ(found[0].description, "FT230X Basic UART");
  EXPECT_EQ(found[0].productId, 0x6015);
  EXPECT_EQ(found[0].busNumber, 1);
  EXPECT_EQ(found[0].deviceNumber, 7);
  EXPECT_EQ(found[0].ttyIndex, 3);
  EXPECT_EQ(found[1].serial, "NOTTY");
  EXPECT_EQ(found[1].ttyIndex, -1);
}

TEST(UsbSysfsScan, MissingFolderFindsNothing) {
  EXPECT_TRUE(USB_ScanFtdiDevices("/nonexistent/korvanite").empty());
}
} // namespace
