#include "seriallink/device_name.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
struct TNameCase {
  QString dev;
  int32_t portType;
  QString comPath;
  QString serial;
};

TEST(DeviceName, Classification) {
  const std::vector<TNameCase> cases{
      {"", SER_NONE, "", ""},
      {"none", SER_NONE, "", ""},
      {"COM1", SER_COM, "/dev/ttyS0", ""},
      {"com256", SER_COM, "/dev/ttyS255", ""},
      {"COM0", SER_NONE, "", ""},
      {"COM257", SER_NONE, "", ""},
      {"COMX", SER_NONE, "", ""},
      {"COM", SER_NONE, "", ""},
      {"/dev/ttyUSB0", SER_COM, "/dev/ttyUSB0", ""},
      {"/dev/pts/3", SER_COM, "/dev/pts/3", ""},
      {"USB:[FT5XK0AB] FT230X Basic UART {COM7}", SER_USB, "", "FT5XK0AB"},
      {"FT5XK0AB", SER_USB, "", "FT5XK0AB"},
      {"USB:[open", SER_USB, "", "open"},
      {"close]only", SER_USB, "", "close"},
      {"USB:[C1] rm canview-usb", SER_RMCAN, "", "C1"},
  };
  for (const TNameCase &c : cases) {
    const TSerDeviceName name = SER_ClassifyDevice(c.dev);
    EXPECT_EQ(name.portType, c.portType) << qPrintable(c.dev);
    EXPECT_EQ(name.comPath, c.comPath) << qPrintable(c.dev);
    EXPECT_EQ(name.serial, c.serial) << qPrintable(c.dev);
  }
}
} // namespace
