#include "seriallink/ftdi_backends.h"

#include "seriallink/d2xx_library_backend.h"
#include "seriallink/libftdi_backend.h"
#include "seriallink/virtual_adapter_backend.h"

#include <QSet>
#include <algorithm>

namespace {
struct TBackendTable {
  std::vector<std::shared_ptr<TFtdiBackend>> builtIn;
  std::vector<std::shared_ptr<TFtdiBackend>> registered;
  TFTDI_DATA data;
  bool built = false;
};

TBackendTable &table() {
  static TBackendTable t;
  return t;
}

void build(TBackendTable &t) {
  t.builtIn.clear();
  const auto add = [&t](std::shared_ptr<TFtdiBackend> backend) {
    if (backend)
      t.builtIn.push_back(std::move(backend));
  };
  add(FTDI_CreateLibftdiBackend());
  add(FTDI_CreateD2xxLibraryBackend());
  add(FTDI_CreateVirtualBackend(FTDI_VirtualAdapterEndpoints()));

  t.data = TFTDI_DATA{};
  t.data.present = !t.builtIn.empty();
  for (const auto &backend : t.builtIn) {
    if (const uint32_t version = backend->libraryVersion(); version != 0) {
      t.data.libVers = QString::asprintf("%08X", version);
      break;
    }
  }
  t.built = true;
}

TBackendTable &builtTable() {
  TBackendTable &t = table();
  if (!t.built)
    build(t);
  return t;
}

std::vector<std::shared_ptr<TFtdiBackend>> allBackends() {
  const TBackendTable &t = builtTable();
  std::vector<std::shared_ptr<TFtdiBackend>> all = t.builtIn;
  all.insert(all.end(), t.registered.begin(), t.registered.end());
  return all;
}
} // namespace

void FTDI_RegisterBackend(std::shared_ptr<TFtdiBackend> backend) {
  if (backend)
    builtTable().registered.push_back(std::move(backend));
}

void FTDI_UnregisterBackend(const std::shared_ptr<TFtdiBackend> &backend) {
  auto &registered = builtTable().registered;
  registered.erase(std::remove(registered.begin(), registered.end(), backend), registered.end());
}

std::vector<TFtdiListedDevice> FTDI_ListDevices() {
  std::vector<TFtdiListedDevice> devices;
  QSet<QString> seen;
  for (const auto &backend : allBackends()) {
    for (TFtdiDeviceInfo &info : backend->listDevices()) {
      if (seen.contains(info.serial))
        continue;
      seen.insert(info.serial);
      devices.push_back({std::move(info), backend});
    }
  }
  return devices;
}

std::unique_ptr<TFtdiAdapter> FTDI_OpenBySerial(const QString &serial, int &status) {
  status = FT_DEVICE_NOT_FOUND;
  for (const auto &backend : allBackends()) {
    int backendStatus = FT_DEVICE_NOT_FOUND;
    if (auto adapter = backend->openBySerial(serial, backendStatus))
      return adapter;
    if (status == FT_DEVICE_NOT_FOUND)
      status = backendStatus == FT_OK ? FT_DEVICE_NOT_OPENED : backendStatus;
  }
  return nullptr;
}

std::vector<TFtdiUnanswered> FTDI_Unanswered() {
  std::vector<TFtdiUnanswered> all;
  for (const auto &backend : allBackends())
    for (TFtdiUnanswered &adapter : backend->unanswered())
      all.push_back(std::move(adapter));
  return all;
}

QStringList FTDI_BackendNames() {
  QStringList names;
  for (const auto &backend : allBackends())
    names.append(backend->name());
  return names;
}

const TFTDI_DATA &FTDI_DATA() { return builtTable().data; }

void FTDI_ResetBackends() {
  TBackendTable &t = table();
  t.registered.clear();
  build(t);
}
