#pragma once
// CBUS changes and pin reads as asynchronous control transfers on the
// device libftdi opened: up to a window of them in flight, in order on the
// control endpoint, so that the adapter's round trips overlap instead of
// being waited for one by one.
#include "seriallink/libusb_library_linux.h"

#include <QByteArray>
#include <cstdint>
#include <ftdi.h>
#include <memory>
#include <vector>

class TCbusQueue {
public:
  TCbusQueue(const TLibusb &usb, ftdi_context *ctx, int window);
  ~TCbusQueue();
  TCbusQueue(const TCbusQueue &) = delete;
  TCbusQueue &operator=(const TCbusQueue &) = delete;

  enum class TResult { Done, Failed, Gone };
  // The writes in order, the pins read after as many writes as each entry
  // of sampleAfter (ascending) says, their levels appended to samples.
  // Returns once all are done, or at the first transfer that failed; what
  // follows it is not sent.
  TResult send(const QByteArray &masks, const std::vector<qsizetype> &sampleAfter, QByteArray &samples);

private:
  struct Slot;
  // libusb's status of the submission; read: the pins, else mask written.
  int submit(Slot &slot, bool read, uint8_t mask);
  // Waits for the oldest transfer in flight; false when it did not
  // complete in time.
  bool awaitOldest(int timeoutMs);
  void abandonInFlight();

  const TLibusb &usb;
  ftdi_context *ctx;
  std::vector<std::unique_ptr<Slot>> ring;
  size_t oldest = 0;
  size_t inFlight = 0;
};
