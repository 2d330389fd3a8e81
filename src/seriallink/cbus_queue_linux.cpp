#include "seriallink/cbus_queue_linux.h"

#include <QDeadlineTimer>
#include <algorithm>

namespace {
constexpr uint8_t vendorOut =
    uint8_t(LIBUSB_REQUEST_TYPE_VENDOR) | uint8_t(LIBUSB_RECIPIENT_DEVICE) | uint8_t(LIBUSB_ENDPOINT_OUT);
constexpr uint8_t vendorIn =
    uint8_t(LIBUSB_REQUEST_TYPE_VENDOR) | uint8_t(LIBUSB_RECIPIENT_DEVICE) | uint8_t(LIBUSB_ENDPOINT_IN);
constexpr uint8_t setBitMode = 0x0B;
constexpr uint8_t readPins = 0x0C;
constexpr uint16_t cbusBitBang = 0x20 << 8;
constexpr int pollMs = 50;
// Cancelled transfers come back at once; one that does not is lost.
constexpr int cancelWaitMs = 200;
} // namespace

struct TCbusQueue::Slot {
  libusb_transfer *transfer = nullptr;
  unsigned char buffer[LIBUSB_CONTROL_SETUP_SIZE + 1] = {}; // setup, then a read's byte
  bool read = false;
  int completed = 0;
  libusb_transfer_status status = LIBUSB_TRANSFER_COMPLETED;
};

namespace {
void LIBUSB_CALL finished(libusb_transfer *transfer) {
  auto *completed = static_cast<int *>(transfer->user_data);
  *completed = 1;
}
} // namespace

TCbusQueue::TCbusQueue(const TLibusb &library, ftdi_context *context, int window)
    : usb(library), ctx(context) {
  for (int i = 0; i < window; ++i) {
    auto slot = std::make_unique<Slot>();
    slot->transfer = usb.libusb_alloc_transfer(0);
    if (slot->transfer == nullptr)
      break;
    ring.push_back(std::move(slot));
  }
}

TCbusQueue::~TCbusQueue() {
  for (const std::unique_ptr<Slot> &slot : ring)
    if (slot->transfer != nullptr)
      usb.libusb_free_transfer(slot->transfer);
}

int TCbusQueue::submit(Slot &slot, bool read, uint8_t mask) {
  if (read)
    libusb_fill_control_setup(slot.buffer, vendorIn, readPins, 0, uint16_t(ctx->index), 1);
  else
    libusb_fill_control_setup(slot.buffer, vendorOut, setBitMode, uint16_t(cbusBitBang | mask),
                              uint16_t(ctx->index), 0);
  libusb_fill_control_transfer(slot.transfer, ctx->usb_dev, slot.buffer, finished, &slot.completed,
                               unsigned(ctx->usb_write_timeout));
  slot.read = read;
  slot.completed = 0;
  return usb.libusb_submit_transfer(slot.transfer);
}

bool TCbusQueue::awaitOldest(int timeoutMs) {
  Slot &slot = *ring[oldest];
  QDeadlineTimer deadline(timeoutMs);
  while (!slot.completed && !deadline.hasExpired()) {
    timeval poll{0, pollMs * 1000};
    usb.libusb_handle_events_timeout_completed(ctx->usb_ctx, &poll, &slot.completed);
  }
  if (!slot.completed)
    return false;
  slot.status = slot.transfer->status;
  oldest = (oldest + 1) % ring.size();
  --inFlight;
  return true;
}

// After a failure nothing more is sent: what is still in flight is
// cancelled and waited for briefly. A transfer that never comes back (the
// device went with it) stays allocated, since libusb may still hold it.
void TCbusQueue::abandonInFlight() {
  for (size_t i = 0; i < inFlight; ++i)
    usb.libusb_cancel_transfer(ring[(oldest + i) % ring.size()]->transfer);
  while (inFlight > 0) {
    if (awaitOldest(cancelWaitMs))
      continue;
    for (size_t i = 0; i < inFlight; ++i)
      ring[(oldest + i) % ring.size()]->transfer = nullptr;
    inFlight = 0;
  }
}

TCbusQueue::TResult TCbusQueue::send(const QByteArray &masks, const std::vector<qsizetype> &sampleAfter,
                                     QByteArray &samples) {
  if (ring.empty() || std::any_of(ring.begin(), ring.end(), [](const auto &s) { return !s->transfer; }))
    return TResult::Failed;
  TResult result = TResult::Done;
  qsizetype next = 0;
  size_t point = 0;
  const auto readDue = [&] { return point < sampleAfter.size() && sampleAfter[point] <= next; };
  while (result == TResult::Done && (next < masks.size() || readDue() || inFlight > 0)) {
    if ((next < masks.size() || readDue()) && inFlight < ring.size()) {
      Slot &slot = *ring[(oldest + inFlight) % ring.size()];
      const bool read = readDue();
      if (const int status = submit(slot, read, read ? 0 : uint8_t(masks[next])); status != 0) {
        result = status == LIBUSB_ERROR_NO_DEVICE ? TResult::Gone : TResult::Failed;
        break;
      }
      if (read)
        ++point;
      else
        ++next;
      ++inFlight;
      continue;
    }
    const Slot &done = *ring[oldest];
    if (!awaitOldest(ctx->usb_write_timeout))
      result = TResult::Failed;
    else if (done.status == LIBUSB_TRANSFER_NO_DEVICE)
      result = TResult::Gone;
    else if (done.status != LIBUSB_TRANSFER_COMPLETED || (done.read && done.transfer->actual_length != 1))
      result = TResult::Failed;
    else if (done.read)
      samples.append(char(done.buffer[LIBUSB_CONTROL_SETUP_SIZE]));
  }
  if (result != TResult::Done)
    abandonInFlight();
  return result;
}
