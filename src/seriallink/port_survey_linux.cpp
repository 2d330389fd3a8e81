#include "seriallink/port_survey.h"

#include "seriallink/device_name.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/port_filter.h"
#include "seriallink/ser_obj.h"
#include "seriallink/usb_sysfs_scan_linux.h"

#include <QFile>
#include <QSet>

namespace {
// Every kind of port, every FTDI device whatever its description.
constexpr int32_t everyPort = SER_ListSystemPorts | SER_AllUsbAdapters;

const TUsbFtdiDevice *onBus(const std::vector<TUsbFtdiDevice> &bus, const QString &serial) {
  for (const TUsbFtdiDevice &device : bus)
    if (device.serial == serial)
      return &device;
  return nullptr;
}

const TFtdiListedDevice *listedBy(const std::vector<TFtdiListedDevice> &listed, const QString &serial) {
  for (const TFtdiListedDevice &device : listed)
    if (device.info.serial == serial)
      return &device;
  return nullptr;
}

int tryOpen(TFtdiBackend &backend, const QString &serial) {
  int status = FT_DEVICE_NOT_FOUND;
  if (auto adapter = backend.openBySerial(serial, status)) {
    adapter->close();
    return FT_OK;
  }
  return status == FT_OK ? FT_DEVICE_NOT_OPENED : status;
}

void block(TPortCandidate &row, TPortBlock why, const QString &text) {
  row.block = why;
  row.whyNot = text;
}

// Another program holding a node, or a node this user may not open.
void checkNodes(TPortCandidate &row, const TAccessEnvironment &env, const QStringList &nodes) {
  QStringList holders;
  for (const QString &node : nodes)
    holders += ACC_NodeHolders(env, node);
  if (!holders.isEmpty())
    block(row, TPortBlock::InUse,
          QStringLiteral("in use by another program: ") + holders.join(QStringLiteral(", ")));
  else if (!nodes.isEmpty() && !env.mayOpen(nodes.first()))
    block(row, TPortBlock::NoPermission, ACC_NoPermissionReason(env, nodes.first()));
}

// The USB device node first, then the kernel serial driver's tty.
QStringList busNodes(const TAccessEnvironment &env, const TUsbFtdiDevice &usb) {
  QStringList nodes{ACC_UsbNode(env, usb.busNumber, usb.deviceNumber)};
  if (usb.ttyIndex >= 0)
    nodes.append(env.devRoot + QStringLiteral("/ttyUSB") + QString::number(usb.ttyIndex));
  return nodes;
}

void fillFromBus(TPortCandidate &row, const TAccessEnvironment &env, const TUsbFtdiDevice &usb) {
  const QStringList nodes = busNodes(env, usb);
  row.node = nodes.first();
  row.latencyMs = usb.latencyMs;
  checkNodes(row, env, nodes);
}

TPortCandidate usbRow(const QString &entry, const TFtdiListedDevice &device, const TUsbFtdiDevice *usb,
                      const TAccessEnvironment &env) {
  TPortCandidate row;
  row.name = entry;
  row.serial = device.info.serial;
  row.description = device.info.description;
  row.backend = device.backend->name();
  if (usb != nullptr)
    fillFromBus(row, env, *usb);
  if (row.block == TPortBlock::None) {
    const int status = tryOpen(*device.backend, device.info.serial);
    if (status == FT_DEVICE_NOT_OPENED && usb != nullptr && usb->ttyIndex >= 0)
      block(row, TPortBlock::NotDetachable,
            QStringLiteral("claimed by the kernel's serial driver and not detachable"));
    else if (status == FT_DEVICE_NOT_OPENED)
      block(row, TPortBlock::InUse, QStringLiteral("in use by another program"));
    else if (status == FT_IO_ERROR)
      block(row, TPortBlock::NotAnswering,
            QStringLiteral("does not answer: the adapter or its server is frozen"));
    else if (status != FT_OK)
      block(row, TPortBlock::OpenFailed, QStringLiteral("cannot be opened (status %1)").arg(status));
  }
  row.canOpen = row.block == TPortBlock::None;
  return row;
}

// A system port is not opened here: opening toggles the modem lines, which
// resets some devices.
TPortCandidate systemRow(const QString &entry, const TAccessEnvironment &env) {
  TPortCandidate row;
  row.name = entry;
  row.backend = QStringLiteral("system");
  row.node = entry;
  checkNodes(row, env, {entry});
  row.canOpen = row.block == TPortBlock::None;
  return row;
}

TPortCandidate busOnlyRow(const TUsbFtdiDevice &usb, const TAccessEnvironment &env) {
  TFtdiDeviceInfo info;
  info.serial = usb.serial;
  info.description = usb.description;
  info.comNumber = usb.ttyIndex >= 0 ? usb.ttyIndex + 1 : 0;
  TPortCandidate row;
  row.name = SER_UsbEntry(info);
  row.serial = usb.serial;
  row.description = usb.description;
  row.backend = QStringLiteral("USB bus");
  fillFromBus(row, env, usb);
  if (row.block == TPortBlock::None)
    block(row, TPortBlock::NotListed, QStringLiteral("no backend lists it"));
  return row;
}
} // namespace

std::vector<TPortCandidate> PORT_Survey(const TAccessEnvironment &env) {
  QStringList entries;
  SER().serQueryPorts(entries, {}, everyPort, {});
  const std::vector<TFtdiListedDevice> listed = FTDI_ListDevices();
  const std::vector<TUsbFtdiDevice> bus = USB_ScanFtdiDevices(env.sysfsUsbDevices);

  std::vector<TPortCandidate> rows;
  QSet<QString> serials;
  for (const QString &entry : entries.mid(1)) { // "NONE" first
    const TSerDeviceName name = SER_ClassifyDevice(entry);
    if (name.portType == SER_COM) {
      rows.push_back(systemRow(entry, env));
    } else if (const TFtdiListedDevice *device = listedBy(listed, name.serial); device != nullptr) {
      rows.push_back(usbRow(entry, *device, onBus(bus, name.serial), env));
      serials.insert(name.serial);
    }
  }
  for (const TUsbFtdiDevice &usb : bus)
    if (!serials.contains(usb.serial))
      rows.push_back(busOnlyRow(usb, env));
  // Reached, but silent: listed as frozen rather than left out.
  for (const TFtdiUnanswered &adapter : FTDI_Unanswered()) {
    if (!adapter.serial.isEmpty() && serials.contains(adapter.serial))
      continue;
    TPortCandidate row;
    row.name = adapter.serial.isEmpty() ? adapter.where : QStringLiteral("USB:[%1]").arg(adapter.serial);
    row.serial = adapter.serial;
    row.backend = QStringLiteral("virtual");
    row.node = adapter.where;
    block(row, TPortBlock::NotAnswering,
          QStringLiteral("does not answer: the adapter or its server is frozen"));
    rows.push_back(row);
  }
  return rows;
}
