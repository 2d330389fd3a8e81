#include "sim_usb_testbed.h"

// <sys/ioctl.h> first: the usbdevfs header's request macros need it.
#include <sys/ioctl.h>

#include <QFile>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <linux/usbdevice_fs.h>
#include <sys/prctl.h>
#include <umockdev.h>

namespace {
constexpr char sysPath[] = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1";
constexpr uint8_t endpointIn = 0x81;
constexpr uint8_t endpointOut = 0x02;
constexpr int setupBytes = 8;

gboolean onIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer self) {
  return static_cast<SimUsbTestbed *>(self)->handleIoctl(client);
}

void onVanished(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer self) {
  static_cast<SimUsbTestbed *>(self)->clientVanished(client);
}

void complete(UMockdevIoctlClient *client, int error) {
  umockdev_ioctl_client_complete(client, error == 0 ? 0 : -1, error);
}

QByteArray hexText(const QByteArray &bytes) { return bytes.toHex(); }
} // namespace

SimUsbTestbed::SimUsbTestbed(std::shared_ptr<SimFt232r> chip, SimUsbClients clients)
    : chip_(std::move(chip)), clients_(clients) {
  // The preload sleeps the timer slack after each intercepted call: at the
  // default 50 us a few thousand transfers would take seconds.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  testbed_ = umockdev_testbed_new();
  handler_ = umockdev_ioctl_base_new();
  g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(onIoctl), this);
  g_signal_connect(handler_, "client-vanished", G_CALLBACK(onVanished), this);
  plug();
}

SimUsbTestbed::~SimUsbTestbed() {
  unplug();
  g_object_unref(testbed_);
  g_object_unref(handler_);
}

bool SimUsbTestbed::preloaded() { return umockdev_in_mock_environment(); }

QString SimUsbTestbed::deviceNode() const {
  std::lock_guard lock(mutex_);
  return QString::asprintf("/dev/bus/usb/001/%03d", deviceNumber_);
}

void SimUsbTestbed::plug() {
  std::lock_guard lock(mutex_);
  if (plugged_)
    return;
  ++deviceNumber_;
  const QByteArray node = QString::asprintf("bus/usb/001/%03d", deviceNumber_).toLatin1();
  // The handler must be in place before the node appears: a hotplug
  // listener may open it at once.
  umockdev_testbed_attach_ioctl(testbed_, "/dev/" + node, handler_, nullptr);
  const SimAdapterName &name = chip_->name();
  const QByteArray description =
      QByteArray("P: ") + (sysPath + 4) + "\nN: " + node +
      "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb\nE: DEVNAME=/dev/" + node +
      "\nE: BUSNUM=001\nE: DEVNUM=" + node.right(3) +
      "\nA: busnum=1\\n\nA: devnum=" + QByteArray::number(deviceNumber_) +
      "\\n\nA: speed=12\\n\nA: bConfigurationValue=1\\n\nA: idVendor=0403\\n\n"
      "A: idProduct=6001\\n\nA: bcdDevice=0600\\n\nA: manufacturer=FTDI\\n\n"
      "A: product=" +
      name.description.toUtf8() + "\\n\nA: serial=" + name.serial.toUtf8() +
      "\\n\nH: descriptors=" + hexText(SimFt232r::descriptors()) + "\n";
  umockdev_testbed_add_from_string(testbed_, description.constData(), nullptr);
  chip_->adapter().setUnplugged(false);
  plugged_ = true;
}

void SimUsbTestbed::unplug() {
  std::lock_guard lock(mutex_);
  unplugLocked();
}

void SimUsbTestbed::unplugLocked() {
  if (!plugged_)
    return;
  plugged_ = false;
  chip_->adapter().setUnplugged(true);
  if (claimant_ != nullptr)
    releaseLocked(claimant_);
  for (auto &[client, urbs] : completed_)
    for (const Completed &urb : urbs)
      if (urb.remote)
        g_object_unref(urb.remote);
  completed_.clear();
  umockdev_testbed_uevent(testbed_, sysPath, "remove");
  umockdev_testbed_remove_device(testbed_, sysPath);
  // The kernel drops the node as well; the testbed keeps it.
  gchar *root = umockdev_testbed_get_root_dir(testbed_);
  QFile::remove(QString::fromUtf8(root) + QString::asprintf("/dev/bus/usb/001/%03d", deviceNumber_));
  g_free(root);
}

bool SimUsbTestbed::plugged() const {
  std::lock_guard lock(mutex_);
  return plugged_;
}

void SimUsbTestbed::clientVanished(UMockdevIoctlClient *client) {
  std::lock_guard lock(mutex_);
  if (client == claimant_)
    releaseLocked(client);
  if (const auto it = completed_.find(client); it != completed_.end()) {
    for (const Completed &urb : it->second)
      if (urb.remote)
        g_object_unref(urb.remote);
    completed_.erase(it);
  }
}

void SimUsbTestbed::releaseLocked(UMockdevIoctlClient *client) {
  if (client != claimant_)
    return;
  claimant_ = nullptr;
  chip_->adapter().close();
}

bool SimUsbTestbed::handleIoctl(UMockdevIoctlClient *client) {
  std::lock_guard lock(mutex_);
  const QString node = QString::fromUtf8(umockdev_ioctl_client_get_devnode(client));
  // A handle on a device that was pulled (or on its earlier node) is dead.
  if (!plugged_ || !node.endsWith(QString::asprintf("/%03d", deviceNumber_))) {
    complete(client, ENODEV);
    return true;
  }
  UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
  switch (umockdev_ioctl_client_get_request(client)) {
  case USBDEVFS_GET_CAPABILITIES: {
    const uint32_t value = USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
                           USBDEVFS_CAP_REAP_AFTER_DISCONNECT | USBDEVFS_CAP_ZERO_PACKET;
    if (clients_ == SimUsbClients::InProcess) {
      **reinterpret_cast<uint32_t **>(arg->data) = value;
      complete(client, 0);
      return true;
    }
    UMockdevIoctlData *caps = umockdev_ioctl_data_resolve(arg, 0, sizeof(uint32_t), nullptr);
    std::memcpy(caps->data, &value, sizeof value);
    complete(client, 0);
    g_object_unref(caps);
    return true;
  }
  case USBDEVFS_CLAIMINTERFACE:
  case USBDEVFS_DISCONNECT_CLAIM:
    if (claimant_ == nullptr && chip_->adapter().open())
      claimant_ = client;
    complete(client, claimant_ == client ? 0 : EBUSY);
    return true;
  case USBDEVFS_RELEASEINTERFACE:
    releaseLocked(client);
    complete(client, 0);
    return true;
  case USBDEVFS_GETDRIVER:
  case USBDEVFS_IOCTL: // no kernel driver is bound to connect or disconnect
    complete(client, ENODATA);
    return true;
  case USBDEVFS_SETCONFIGURATION:
  case USBDEVFS_SETINTERFACE:
  case USBDEVFS_CLEAR_HALT:
  case USBDEVFS_RESETEP:
  case USBDEVFS_RESET: complete(client, 0); return true;
  case USBDEVFS_SUBMITURB: submitLocked(client, arg); return true;
  case USBDEVFS_REAPURB:
  case USBDEVFS_REAPURBNDELAY: reapLocked(client, arg); return true;
  case USBDEVFS_DISCARDURB: // every URB completes at once: nothing in flight
    complete(client, EINVAL);
    return true;
  default: complete(client, ENOTTY); return true;
  }
}

void SimUsbTestbed::submitLocked(UMockdevIoctlClient *client, UMockdevIoctlData *arg) {
  Completed done;
  UMockdevIoctlData *buffer = nullptr;
  usbdevfs_urb *urb = nullptr;
  char *bytes = nullptr;
  if (clients_ == SimUsbClients::InProcess) {
    urb = *reinterpret_cast<usbdevfs_urb **>(arg->data);
    bytes = static_cast<char *>(urb->buffer);
    done.local = urb;
  } else {
    done.remote = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
    urb = reinterpret_cast<usbdevfs_urb *>(done.remote->data);
    if (urb->buffer_length > 0)
      buffer = umockdev_ioctl_data_resolve(done.remote, offsetof(usbdevfs_urb, buffer),
                                           size_t(urb->buffer_length), nullptr);
    bytes = buffer ? reinterpret_cast<char *>(buffer->data) : nullptr;
  }
  answer(*urb, bytes, bytes ? urb->buffer_length : 0);
  if (buffer)
    g_object_unref(buffer);
  if (chip_->adapter().unplugged()) {
    // The cable comes out while this request is on the wire.
    if (done.remote)
      g_object_unref(done.remote);
    unplugLocked();
    complete(client, ENODEV);
    return;
  }
  completed_[client].push_back(done);
  complete(client, 0);
}

void SimUsbTestbed::answer(usbdevfs_urb &urb, char *bytes, int length) {
  urb.status = 0;
  urb.actual_length = 0;
  if (urb.type == USBDEVFS_URB_TYPE_CONTROL && length >= setupBytes) {
    const auto at = [bytes](int i) { return uint8_t(bytes[i]); };
    SimUsbSetup setup{at(0), at(1), uint16_t(at(2) | at(3) << 8), uint16_t(at(4) | at(5) << 8),
                      uint16_t(at(6) | at(7) << 8)};
    const int dataLength = std::min(int(setup.length), length - setupBytes);
    const bool in = setup.requestType & 0x80;
    const SimUsbAnswer answer =
        chip_->control(setup, in ? QByteArray() : QByteArray(bytes + setupBytes, dataLength));
    if (answer.stall) {
      urb.status = -EPIPE;
    } else if (in) {
      const int n = std::min(int(answer.data.size()), dataLength);
      std::memcpy(bytes + setupBytes, answer.data.constData(), size_t(n));
      urb.actual_length = n;
    } else {
      urb.actual_length = dataLength;
    }
  } else if (urb.type == USBDEVFS_URB_TYPE_BULK && urb.endpoint == endpointOut) {
    chip_->bulkOut(QByteArray(bytes, length));
    urb.actual_length = length;
  } else if (urb.type == USBDEVFS_URB_TYPE_BULK && urb.endpoint == endpointIn) {
    const QByteArray in = chip_->bulkIn(length);
    std::memcpy(bytes, in.constData(), size_t(in.size()));
    urb.actual_length = int(in.size());
  } else {
    urb.status = -EPIPE;
  }
}

void SimUsbTestbed::reapLocked(UMockdevIoctlClient *client, UMockdevIoctlData *arg) {
  auto &queue = completed_[client];
  if (queue.empty()) {
    complete(client, EAGAIN);
    return;
  }
  const Completed done = queue.front();
  queue.pop_front();
  if (done.local) {
    **reinterpret_cast<void ***>(arg->data) = done.local;
    complete(client, 0);
    return;
  }
  UMockdevIoctlData *pointer = umockdev_ioctl_data_resolve(arg, 0, sizeof(void *), nullptr);
  umockdev_ioctl_data_set_ptr(pointer, 0, done.remote);
  complete(client, 0);
  g_object_unref(pointer);
  g_object_unref(done.remote);
}
