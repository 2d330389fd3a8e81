#pragma once
// The emulated FT232R plugged into a umockdev testbed: a sysfs entry with
// the attributes the kernel shows, a udev record, and a /dev/bus/usb node
// whose usbdevfs requests this class answers, so libusb (and libftdi on
// top of it) drive the chip as they drive real hardware. The process must
// run with umockdev's preload library, and the testbed must exist before
// libusb starts. One testbed per process at a time.
#include "sim_ft232r.h"

#include <QString>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

using UMockdevTestbed = struct _UMockdevTestbed;
using UMockdevIoctlBase = struct _UMockdevIoctlBase;
using UMockdevIoctlClient = struct _UMockdevIoctlClient;
using UMockdevIoctlData = struct _UMockdevIoctlData;

struct usbdevfs_urb;

// Who opens the device. A client in this process is answered in its own
// memory; one in another process (a tool started by a test) through
// umockdev's memory requests, which under load can stall in umockdev 0.17
// and so serve only short runs.
enum class SimUsbClients { InProcess, AnyProcess };

class SimUsbTestbed {
public:
  SimUsbTestbed(std::shared_ptr<SimFt232r> chip, SimUsbClients clients);
  ~SimUsbTestbed();
  SimUsbTestbed(const SimUsbTestbed &) = delete;
  SimUsbTestbed &operator=(const SimUsbTestbed &) = delete;

  // True when umockdev's preload library is loaded into this process and a
  // testbed is up.
  static bool preloaded();

  SimFt232r &chip() { return *chip_; }
  // Plugged in at bus 1 with the next device number, as a re-plugged
  // device comes back.
  void plug();
  // Pulled: the device leaves sysfs and every request on a handle opened
  // before fails with ENODEV. An adapter that the simulator unplugs (its
  // pin or update faults) is pulled here inside the request that did it.
  void unplug();
  bool plugged() const;
  QString deviceNode() const;

  // The dispatcher's entry points (umockdev's worker thread).
  bool handleIoctl(UMockdevIoctlClient *client);
  void clientVanished(UMockdevIoctlClient *client);

private:
  void unplugLocked();
  void submitLocked(UMockdevIoctlClient *client, UMockdevIoctlData *arg);
  void reapLocked(UMockdevIoctlClient *client, UMockdevIoctlData *arg);
  void releaseLocked(UMockdevIoctlClient *client);
  void answer(usbdevfs_urb &urb, char *bytes, int length);

  std::shared_ptr<SimFt232r> chip_;
  SimUsbClients clients_;
  UMockdevTestbed *testbed_ = nullptr;
  UMockdevIoctlBase *handler_ = nullptr;
  mutable std::mutex mutex_;
  bool plugged_ = false;
  int deviceNumber_ = 1;
  UMockdevIoctlClient *claimant_ = nullptr;
  // A URB answered at submission, waiting for its reap: its address in
  // this process, or umockdev's copy of another process's.
  struct Completed {
    usbdevfs_urb *local = nullptr;
    UMockdevIoctlData *remote = nullptr;
  };
  std::map<UMockdevIoctlClient *, std::deque<Completed>> completed_;
};
