#pragma once
// Simulated adapters as a D2XX-style backend inside the test process: the
// port object drives a SimAdapter through plain calls, without TCP. With a
// manual SimClock the adapter's read time-outs move the clock instead of
// sleeping.
#include "seriallink/ftdi_adapter.h"
#include "sim_adapter.h"
#include "sim_session.h"

#include <memory>
#include <vector>

class SimInprocBackend : public TFtdiBackend {
public:
  void add(std::shared_ptr<SimAdapter> adapter, SimAdapterName name = {});

  QString name() const override;
  std::vector<TFtdiDeviceInfo> listDevices() override;
  std::unique_ptr<TFtdiAdapter> openBySerial(const QString &serial, int &status) override;
  // Adapters opened from now on say they serve a real instrument, as
  // hardware adapters do.
  void presentAsHardware(bool on) { presentedAsHardware_ = on; }

private:
  struct Entry {
    std::shared_ptr<SimAdapter> adapter;
    SimAdapterName name;
  };
  std::vector<Entry> entries_;
  bool presentedAsHardware_ = false;
};
