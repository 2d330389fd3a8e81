#include "sim_inproc_backend.h"

#include <algorithm>
#include <cstring>

namespace {
// One opened handle. It dies, as a real one does, when its adapter is
// unplugged or re-enumerates; every call then fails with an I/O error.
class InprocAdapter : public TFtdiAdapter {
public:
  InprocAdapter(std::shared_ptr<SimAdapter> adapter, bool simulated)
      : adapter_(std::move(adapter)), generation_(adapter_->generation()), simulated_(simulated) {}
  bool simulated() const override { return simulated_; }
  ~InprocAdapter() override {
    if (alive())
      adapter_->close();
  }

  int setBaudRate(int baud) override {
    return run([&] { adapter_->setBaud(baud); }, baud > 0 ? FT_OK : FT_INVALID_BAUD_RATE);
  }
  int setDataCharacteristics(int bits, int stop, int parity) override {
    return run([&] { adapter_->setData(bits, stop, parity); });
  }
  int setFlowControlNone(uint8_t, uint8_t) override {
    return run([] {});
  }
  int setRts(bool on) override {
    return run([&] { adapter_->setRts(on); });
  }
  int setDtr(bool on) override {
    return run([&] { adapter_->setDtr(on); });
  }
  int getModemStatus(uint32_t &status) override {
    return run([&] { status = adapter_->modemStatus(); });
  }
  int purge(int mask) override {
    return run([&] { adapter_->purge(mask); });
  }
  int setTimeouts(int readMs, int) override {
    return run([&] { readTimeoutMs_ = std::max(readMs, 0); });
  }
  int getQueueStatus(uint32_t &rxBytes) override {
    return run([&] { rxBytes = adapter_->queued(); });
  }
  int read(char *dst, int count, int &got) override {
    got = 0;
    if (count < 0)
      return FT_INVALID_PARAMETER;
    return run([&] {
      const QByteArray bytes = adapter_->receive(count, readTimeoutMs_);
      std::memcpy(dst, bytes.constData(), size_t(bytes.size()));
      got = int(bytes.size());
    });
  }
  int write(const char *src, int count, int &written) override {
    written = 0;
    if (count < 0)
      return FT_INVALID_PARAMETER;
    return run([&] { written = adapter_->transmit(QByteArray(src, count)); });
  }
  int setLatencyTimer(uint8_t ms) override {
    return run([&] { adapter_->setLatency(ms); });
  }
  int setBitMode(uint8_t mask, uint8_t mode) override {
    return run([&] { adapter_->setBitMode(mask, mode); });
  }
  int getBitMode(uint8_t &pins) override {
    return run([&] { pins = adapter_->pins(); });
  }
  int bitBang(const QByteArray &masks, const std::vector<qsizetype> &sampleAfter,
              QByteArray &samples) override {
    return run([&] {
      for (auto at = sampleAfter.cbegin(); at != sampleAfter.cend() && *at <= 0; ++at)
        samples.append(char(adapter_->pins()));
      const std::optional<QByteArray> levels = adapter_->bitBang(masks);
      if (!levels)
        return;
      for (const qsizetype written : sampleAfter)
        if (written > 0)
          samples.append(levels->at(written - 1));
    });
  }
  int cyclePort() override {
    return run([&] { adapter_->cycle(); });
  }
  // Answered from the handle's own state, as the driver does: no request.
  int checkAlive() override { return alive() ? FT_OK : FT_IO_ERROR; }
  int stopInTask() override {
    return run([] {});
  }
  int restartInTask() override {
    return run([] {});
  }

private:
  // A frozen adapter would block a real caller for good; here it fails.
  bool alive() const {
    return !adapter_->unplugged() && !adapter_->frozen() && adapter_->generation() == generation_;
  }

  template <typename Action> int run(Action action, int success = FT_OK, int gone = FT_IO_ERROR) {
    if (!alive())
      return gone;
    action();
    // A pin fault can strike inside the call.
    return alive() ? success : gone;
  }

  std::shared_ptr<SimAdapter> adapter_;
  int generation_;
  bool simulated_;
  int readTimeoutMs_ = 0;
};
} // namespace

void SimInprocBackend::add(std::shared_ptr<SimAdapter> adapter, SimAdapterName name) {
  entries_.push_back({std::move(adapter), std::move(name)});
}

QString SimInprocBackend::name() const { return QStringLiteral("simulator"); }

std::vector<TFtdiDeviceInfo> SimInprocBackend::listDevices() {
  std::vector<TFtdiDeviceInfo> devices;
  for (const Entry &entry : entries_)
    if (!entry.adapter->unplugged()) {
      TFtdiDeviceInfo info;
      info.serial = entry.name.serial;
      info.description = entry.name.description;
      info.comNumber = entry.name.comNumber;
      devices.push_back(info);
    }
  return devices;
}

std::unique_ptr<TFtdiAdapter> SimInprocBackend::openBySerial(const QString &serial, int &status) {
  const auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const Entry &e) {
    return e.name.serial == serial && !e.adapter->unplugged();
  });
  if (entry == entries_.end()) {
    status = FT_DEVICE_NOT_FOUND;
    return nullptr;
  }
  if (!entry->adapter->open()) {
    status = FT_DEVICE_NOT_OPENED;
    return nullptr;
  }
  status = FT_OK;
  return std::make_unique<InprocAdapter>(entry->adapter, !presentedAsHardware_);
}
