#pragma once
// The simulated instrument behind an FT232R emulated at the USB level: the
// tool reaches it through its libftdi backend, libftdi and libusb, the path
// of a technician's adapter. ctest runs these tests under umockdev's preload
// library; by hand: umockdev-wrapper build/bin/test_usb_adapter.
#include "ftdi_usb/sim_usb_testbed.h"

#include <gtest/gtest.h>
#include <memory>

struct TUsbAdapter {
  TUsbAdapter(std::shared_ptr<SimAdapter> adapter, SimUsbClients clients)
      : chip(std::make_shared<SimFt232r>(std::move(adapter), SimAdapterName{})), testbed(chip, clients) {}
  std::shared_ptr<SimFt232r> chip;
  SimUsbTestbed testbed; // plugged in from the start
};

// Plugs the emulated adapter in; a failure when the preload is missing,
// since the tool would then look at the machine's real USB devices.
inline void USB_PlugIn(std::unique_ptr<TUsbAdapter> &usb, std::shared_ptr<SimAdapter> adapter,
                       SimUsbClients clients = SimUsbClients::InProcess) {
  usb = std::make_unique<TUsbAdapter>(std::move(adapter), clients);
  ASSERT_TRUE(SimUsbTestbed::preloaded())
      << "umockdev's preload library is not loaded: run the tests with ctest or under umockdev-wrapper";
}
