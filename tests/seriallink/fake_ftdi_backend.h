#pragma once
// An in-process adapter backend for the port object's tests: devices with
// scripted answers whose every call is recorded.
#include "seriallink/ftdi_adapter.h"

#include <QByteArray>
#include <memory>
#include <utility>
#include <vector>

struct TFakeDevice {
  bool gone = false; // unplugged: every call fails
  uint8_t pins = 0;  // levels the target drives on CBUS3..0
  uint32_t modem = 0;
  int acceptLimit = -1; // bytes a write accepts, -1 all
  QByteArray incoming;  // what reads return
  QByteArray written;
  std::vector<std::pair<uint8_t, uint8_t>> bitModes;
  int baud = 0;
  int dataBits = 0, stopBits = 0, parity = 0;
  bool rts = false, dtr = false;
  int readTimeout = 0;
  int closes = 0;
  int aliveChecks = 0;
};

class TFakeAdapter final : public TFtdiAdapter {
public:
  explicit TFakeAdapter(std::shared_ptr<TFakeDevice> device) : d(std::move(device)) {}
  int setBaudRate(int baud) override { return set(d->baud, baud); }
  int setDataCharacteristics(int bits, int stop, int parity) override {
    d->dataBits = bits;
    d->stopBits = stop;
    return set(d->parity, parity);
  }
  int setFlowControlNone(uint8_t, uint8_t) override { return status(); }
  int setRts(bool on) override { return set(d->rts, on); }
  int setDtr(bool on) override { return set(d->dtr, on); }
  int getModemStatus(uint32_t &word) override { return get(word, d->modem); }
  int purge(int mask) override {
    if (mask & 1)
      d->incoming.clear();
    return status();
  }
  int setTimeouts(int readMs, int) override { return set(d->readTimeout, readMs); }
  int getQueueStatus(uint32_t &rxBytes) override { return get(rxBytes, uint32_t(d->incoming.size())); }
  int read(char *dst, int count, int &got) override {
    got = d->gone ? 0 : int(std::min<qsizetype>(count, d->incoming.size()));
    std::copy_n(d->incoming.constData(), got, dst);
    d->incoming.remove(0, got);
    return status();
  }
  int write(const char *src, int count, int &written) override {
    written = d->gone ? 0 : d->acceptLimit < 0 ? count : std::min(count, d->acceptLimit);
    d->written.append(src, written);
    return status();
  }
  int setLatencyTimer(uint8_t) override { return status(); }
  int setBitMode(uint8_t mask, uint8_t mode) override {
    if (!d->gone)
      d->bitModes.emplace_back(mask, mode);
    return status();
  }
  int getBitMode(uint8_t &pins) override { return get(pins, d->pins); }
  int checkAlive() override {
    ++d->aliveChecks;
    return status();
  }
  int cyclePort() override { return status(); }
  int stopInTask() override { return status(); }
  int restartInTask() override { return status(); }
  int close() override {
    ++d->closes;
    return status();
  }

private:
  int status() const { return d->gone ? FT_IO_ERROR : FT_OK; }
  template <typename T, typename V> int set(T &field, V value) {
    if (!d->gone)
      field = T(value);
    return status();
  }
  template <typename T, typename V> int get(T &out, V value) {
    out = d->gone ? T{} : T(value);
    return status();
  }
  std::shared_ptr<TFakeDevice> d;
};

class TFakeBackend final : public TFtdiBackend {
public:
  std::shared_ptr<TFakeDevice> add(const QString &serial, const QString &description, int com = 0,
                                   const QString &systemPort = {}) {
    auto device = std::make_shared<TFakeDevice>();
    devices.push_back({{serial, description, com, systemPort}, device});
    return device;
  }
  QString name() const override { return QStringLiteral("fake"); }
  std::vector<TFtdiDeviceInfo> listDevices() override {
    std::vector<TFtdiDeviceInfo> infos;
    for (const auto &entry : devices)
      infos.push_back(entry.first);
    return infos;
  }
  std::unique_ptr<TFtdiAdapter> openBySerial(const QString &serial, int &status) override {
    for (const auto &entry : devices) {
      if (entry.first.serial == serial) {
        status = FT_OK;
        return std::make_unique<TFakeAdapter>(entry.second);
      }
    }
    status = FT_DEVICE_NOT_FOUND;
    return nullptr;
  }

private:
  std::vector<std::pair<TFtdiDeviceInfo, std::shared_ptr<TFakeDevice>>> devices;
};
