#pragma once
// The few libusb functions the queued CBUS writes need, from the copy
// libftdi1 runs on, loaded through the trusted loader at the first queued
// write.
#include <QString>
#include <libusb.h>

#define LIBUSB_FUNCTIONS(X)                                                                                  \
  X(libusb_alloc_transfer)                                                                                   \
  X(libusb_free_transfer)                                                                                    \
  X(libusb_submit_transfer)                                                                                  \
  X(libusb_cancel_transfer)                                                                                  \
  X(libusb_handle_events_timeout_completed)

struct TLibusb {
#define LIBUSB_POINTER(name) decltype(&::name) name = nullptr;
  LIBUSB_FUNCTIONS(LIBUSB_POINTER)
#undef LIBUSB_POINTER
};

// Loaded at the first call and kept for the process. Null with why set when
// the library is missing, refused or lacks a function.
const TLibusb *FTDI_Libusb(QString &why);
