#include "seriallink/libftdi_backend.h"

#include "foundation/log.h"
#include "foundation/settings.h"
#include "seriallink/cbus_queue_linux.h"
#include "seriallink/libftdi_library_linux.h"
#include "seriallink/usb_sysfs_scan_linux.h"

#include <QDeadlineTimer>
#include <unistd.h>

namespace {
constexpr int PendingChunk = 4096;
constexpr int DefaultWriteTimeoutMs = 5000;
constexpr int MaxQueuedCbus = 64;
uint64_t roundTrips = 0;
int queuedCbusOverride = -1;

class TLibftdiAdapter final : public TFtdiAdapter {
public:
  TLibftdiAdapter(const TLibftdi &library, ftdi_context *context, const QString &usbNode,
                  std::unique_ptr<TCbusQueue> cbusQueue)
      : f(library), ctx(context), node(usbNode.toLocal8Bit()), queue(std::move(cbusQueue)) {}
  ~TLibftdiAdapter() override { close(); }
  TLibftdiAdapter(const TLibftdiAdapter &) = delete;
  TLibftdiAdapter &operator=(const TLibftdiAdapter &) = delete;

  int setBaudRate(int baud) override { return status(f.ftdi_set_baudrate(ctx, baud), FT_INVALID_BAUD_RATE); }
  int setDataCharacteristics(int bits, int stop, int parity) override {
    if ((bits != 7 && bits != 8) || parity < 0 || parity > 4)
      return FT_INVALID_PARAMETER;
    const auto stopBits = stop == 2 ? STOP_BIT_2 : STOP_BIT_1;
    return status(f.ftdi_set_line_property(ctx, ftdi_bits_type(bits), stopBits, ftdi_parity_type(parity)));
  }
  int setFlowControlNone(uint8_t, uint8_t) override {
    return status(f.ftdi_setflowctrl(ctx, SIO_DISABLE_FLOW_CTRL));
  }
  int setRts(bool on) override { return status(f.ftdi_setrts(ctx, on ? 1 : 0)); }
  int setDtr(bool on) override { return status(f.ftdi_setdtr(ctx, on ? 1 : 0)); }
  int getModemStatus(uint32_t &word) override {
    unsigned short raw = 0;
    const int result = f.ftdi_poll_modem_status(ctx, &raw);
    word = raw;
    return status(result);
  }
  int purge(int mask) override {
    int result = 0;
    if (mask & 1) {
      pending.clear();
      result = f.ftdi_tciflush(ctx);
    }
    if ((mask & 2) && result >= 0)
      result = f.ftdi_tcoflush(ctx);
    return status(result);
  }
  int setTimeouts(int readMs, int writeMs) override {
    readTimeoutMs = readMs;
    ctx->usb_write_timeout = writeMs > 0 ? writeMs : DefaultWriteTimeoutMs;
    return FT_OK;
  }
  // libftdi has no queue query: what one USB poll brings is kept for read.
  int getQueueStatus(uint32_t &rxBytes) override {
    const int result = fetch(PendingChunk);
    rxBytes = uint32_t(pending.size());
    return status(result);
  }
  int read(char *dst, int count, int &got) override {
    got = 0;
    QDeadlineTimer deadline(readTimeoutMs > 0 ? readTimeoutMs : 0);
    while (true) {
      const int take = std::min(count - got, int(pending.size()));
      std::copy_n(pending.constData(), take, dst + got);
      pending.remove(0, take);
      got += take;
      if (got >= count || deadline.hasExpired())
        return FT_OK;
      // Each poll waits for the chip's next packet (the latency timer), so
      // this loop does not spin.
      if (const int result = fetch(count - got); result < 0)
        return status(result);
    }
  }
  int write(const char *src, int count, int &written) override {
    const int result = f.ftdi_write_data(ctx, reinterpret_cast<const unsigned char *>(src), count);
    written = std::max(result, 0);
    return status(result);
  }
  int setLatencyTimer(uint8_t ms) override {
    return status(f.ftdi_set_latency_timer(ctx, ms), FT_INVALID_PARAMETER);
  }
  int setBitMode(uint8_t mask, uint8_t mode) override {
    ++roundTrips;
    return status(f.ftdi_set_bitmode(ctx, mask, mode));
  }
  int getBitMode(uint8_t &pins) override {
    ++roundTrips;
    unsigned char raw = 0;
    const int result = f.ftdi_read_pins(ctx, &raw);
    pins = raw;
    return status(result);
  }
  // Queued: the writes and the pin reads among them go out as a window of
  // transfers in flight, waited for once.
  int bitBang(const QByteArray &masks, const std::vector<qsizetype> &sampleAfter,
              QByteArray &samples) override {
    if (!queue)
      return TFtdiAdapter::bitBang(masks, sampleAfter, samples);
    ++roundTrips;
    if (queue->send(masks, sampleAfter, samples) == TCbusQueue::TResult::Done)
      return FT_OK;
    failed = true;
    return FT_IO_ERROR;
  }
  int cyclePort() override { return status(f.ftdi_usb_reset(ctx)); }
  // Reads are synchronous here; there is no receive task to stop.
  int stopInTask() override { return FT_OK; }
  int restartInTask() override { return FT_OK; }
  // A queue poll here is a USB bulk read that waits up to the latency
  // timer; the device counts as there until an operation on it fails or
  // its node goes, which the kernel removes as soon as it is unplugged.
  int checkAlive() override {
    if (ctx == nullptr || failed)
      return FT_IO_ERROR;
    if (::access(node.constData(), F_OK) != 0)
      failed = true;
    return failed ? FT_IO_ERROR : FT_OK;
  }
  int close() override {
    // The queue's transfers belong to the libusb context that closing
    // ends.
    queue.reset();
    if (ctx == nullptr)
      return FT_INVALID_HANDLE;
    const int result = f.ftdi_usb_close(ctx);
    f.ftdi_free(ctx);
    ctx = nullptr;
    return status(result);
  }

private:
  int status(int libftdiResult, int failure = FT_IO_ERROR) {
    if (libftdiResult >= 0)
      return FT_OK;
    failed = true;
    return failure;
  }

  int fetch(int wanted) {
    unsigned char chunk[PendingChunk];
    const int result = f.ftdi_read_data(ctx, chunk, std::min(wanted, PendingChunk));
    if (result > 0)
      pending.append(reinterpret_cast<const char *>(chunk), result);
    return result;
  }

  const TLibftdi &f;
  ftdi_context *ctx;
  QByteArray node;
  QByteArray pending;
  int readTimeoutMs = 0;
  bool failed = false;
  std::unique_ptr<TCbusQueue> queue;
};

// [Interface] QueuedCbus: how many CBUS changes may be in flight at once;
// 0 or 1 waits for each. Off until measured on hardware.
std::unique_ptr<TCbusQueue> cbusQueue(ftdi_context *ctx, const QString &serial) {
  const int window = std::clamp(
      CFG_ReadValue(QStringLiteral("Interface"), QStringLiteral("QueuedCbus"), QStringLiteral("0")).toInt(),
      0, MaxQueuedCbus);
  if (window < 2)
    return nullptr;
  QString why;
  const TLibusb *usb = FTDI_Libusb(why);
  if (usb == nullptr) {
    LOG_Write("USB adapter [" + serial + "]: CBUS changes not queued, libusb not loaded: " + why);
    return nullptr;
  }
  LOG_Write(QStringLiteral("USB adapter [%1]: up to %2 CBUS changes in flight").arg(serial).arg(window));
  return std::make_unique<TCbusQueue>(*usb, ctx, window);
}

QString usbNode(const TUsbFtdiDevice &device) {
  return QString::asprintf("/dev/bus/usb/%03d/%03d", device.busNumber, device.deviceNumber);
}

class TLibftdiBackend final : public TFtdiBackend {
public:
  QString name() const override { return QStringLiteral("libftdi1"); }

  std::vector<TFtdiDeviceInfo> listDevices() override {
    std::vector<TFtdiDeviceInfo> devices;
    for (const TUsbFtdiDevice &usb : USB_ScanFtdiDevices()) {
      TFtdiDeviceInfo info;
      info.serial = usb.serial;
      info.description = usb.description;
      if (usb.ttyIndex >= 0) {
        info.comNumber = usb.ttyIndex + 1;
        info.systemPort = QStringLiteral("/dev/ttyUSB%1").arg(usb.ttyIndex);
      }
      devices.push_back(info);
    }
    return devices;
  }

  std::unique_ptr<TFtdiAdapter> openBySerial(const QString &serial, int &status) override {
    for (const TUsbFtdiDevice &usb : USB_ScanFtdiDevices()) {
      if (usb.serial == serial)
        return open(usb, status);
    }
    status = FT_DEVICE_NOT_FOUND;
    return nullptr;
  }

private:
  static std::unique_ptr<TFtdiAdapter> open(const TUsbFtdiDevice &usb, int &status) {
    status = FT_DEVICE_NOT_OPENED;
    const QString node = usbNode(usb);
    if (::access(node.toLocal8Bit().constData(), R_OK | W_OK) != 0) {
      LOG_Write("USB adapter [" + usb.serial + "]: no permission to open " + node +
                "; install packaging/linux/60-korvanite-adapters.rules into /etc/udev/rules.d/"
                " and plug the adapter in again");
      return nullptr;
    }
    QString why;
    const TLibftdi *f = FTDI_Libftdi(why);
    if (f == nullptr) {
      LOG_Write("USB adapter [" + usb.serial + "]: libftdi1 not loaded: " + why);
      return nullptr;
    }
    ftdi_context *ctx = f->ftdi_new();
    if (ctx == nullptr) {
      status = FT_INSUFFICIENT_RESOURCES;
      return nullptr;
    }
    ctx->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
    if (f->ftdi_usb_open_bus_addr(ctx, uint8_t(usb.busNumber), uint8_t(usb.deviceNumber)) < 0) {
      LOG_Write("USB adapter [" + usb.serial +
                "]: open failed: " + QString::fromUtf8(f->ftdi_get_error_string(ctx)));
      f->ftdi_free(ctx);
      return nullptr;
    }
    status = FT_OK;
    return std::make_unique<TLibftdiAdapter>(*f, ctx, node, cbusQueue(ctx, usb.serial));
  }
};
} // namespace

std::shared_ptr<TFtdiBackend> FTDI_CreateLibftdiBackend() { return std::make_shared<TLibftdiBackend>(); }

uint64_t FTDI_LibftdiRoundTrips() { return roundTrips; }

void FTDI_OverrideQueuedCbus(int window) { queuedCbusOverride = window; }

QString FTDI_LibftdiVersionText() {
  QString why;
  const TLibftdi *f = FTDI_Libftdi(why);
  return f != nullptr ? QString::fromLatin1(f->ftdi_get_library_version().version_str) : "none (" + why + ')';
}
