#pragma once
// libftdi1 (and with it libusb) loaded the first time an adapter is opened
// rather than with the program: most starts of the window never open one,
// and loading the two costs every start. Only the copy in the system
// library folder the tool was built against is loaded, through the trusted
// loader.
#include <QString>
#include <ftdi.h>

#define LIBFTDI_FUNCTIONS(X)                                                                                 \
  X(ftdi_new)                                                                                                \
  X(ftdi_free)                                                                                               \
  X(ftdi_usb_open_bus_addr)                                                                                  \
  X(ftdi_usb_close)                                                                                          \
  X(ftdi_usb_reset)                                                                                          \
  X(ftdi_get_error_string)                                                                                   \
  X(ftdi_get_library_version)                                                                                \
  X(ftdi_set_baudrate)                                                                                       \
  X(ftdi_set_line_property)                                                                                  \
  X(ftdi_setflowctrl)                                                                                        \
  X(ftdi_setrts)                                                                                             \
  X(ftdi_setdtr)                                                                                             \
  X(ftdi_poll_modem_status)                                                                                  \
  X(ftdi_tciflush)                                                                                           \
  X(ftdi_tcoflush)                                                                                           \
  X(ftdi_read_data)                                                                                          \
  X(ftdi_write_data)                                                                                         \
  X(ftdi_set_latency_timer)                                                                                  \
  X(ftdi_set_bitmode)                                                                                        \
  X(ftdi_read_pins)

// The library's functions under their own names, typed from its header.
struct TLibftdi {
#define LIBFTDI_POINTER(name) decltype(&::name) name = nullptr;
  LIBFTDI_FUNCTIONS(LIBFTDI_POINTER)
#undef LIBFTDI_POINTER
};

// Where the library is loaded from.
QString FTDI_LibftdiPath();

// Loaded at the first call and kept for the process. Null with why set when
// the library is missing, refused or lacks a function.
const TLibftdi *FTDI_Libftdi(QString &why);
