#include "seriallink/d2xx_library_backend.h"

#include "foundation/log.h"
#include "seriallink/trusted_library_linux.h"

#include <QFileInfo>
#include <dlfcn.h>

namespace {
// The driver's own calling convention, as its programmer's guide gives it.
// ULONG outputs are read through 64-bit slots, so either width of ULONG is
// safe; DWORD is 32 bits.
using FtHandle = void *;
using FtStatus = unsigned long;
constexpr uint32_t ListNumberOnly = 0x80000000;
constexpr uint32_t ListByIndex = 0x40000000;
constexpr uint32_t OpenBySerialNumber = 1;
constexpr uint32_t OpenByDescription = 2;
constexpr int ListTextSize = 64;

struct TD2xxApi {
  void *library = nullptr;
  FtStatus (*ListDevices)(void *, void *, uint32_t) = nullptr;
  FtStatus (*OpenEx)(void *, uint32_t, FtHandle *) = nullptr;
  FtStatus (*Open)(int, FtHandle *) = nullptr;
  FtStatus (*Close)(FtHandle) = nullptr;
  FtStatus (*Read)(FtHandle, void *, uint32_t, uint32_t *) = nullptr;
  FtStatus (*Write)(FtHandle, const void *, uint32_t, uint32_t *) = nullptr;
  FtStatus (*SetBaudRate)(FtHandle, unsigned long) = nullptr;
  FtStatus (*SetDataCharacteristics)(FtHandle, uint8_t, uint8_t, uint8_t) = nullptr;
  FtStatus (*SetFlowControl)(FtHandle, uint16_t, uint8_t, uint8_t) = nullptr;
  FtStatus (*SetRts)(FtHandle) = nullptr;
  FtStatus (*ClrRts)(FtHandle) = nullptr;
  FtStatus (*SetDtr)(FtHandle) = nullptr;
  FtStatus (*ClrDtr)(FtHandle) = nullptr;
  FtStatus (*GetModemStatus)(FtHandle, uint64_t *) = nullptr;
  FtStatus (*Purge)(FtHandle, unsigned long) = nullptr;
  FtStatus (*SetTimeouts)(FtHandle, unsigned long, unsigned long) = nullptr;
  FtStatus (*GetQueueStatus)(FtHandle, uint32_t *) = nullptr;
  FtStatus (*SetLatencyTimer)(FtHandle, uint8_t) = nullptr;
  FtStatus (*GetBitMode)(FtHandle, uint8_t *) = nullptr;
  FtStatus (*SetBitMode)(FtHandle, uint8_t, uint8_t) = nullptr;
  FtStatus (*StopInTask)(FtHandle) = nullptr;
  FtStatus (*RestartInTask)(FtHandle) = nullptr;
  FtStatus (*GetLibraryVersion)(uint32_t *) = nullptr;
  // Optional: not every build of the library has these.
  FtStatus (*CyclePort)(FtHandle) = nullptr;
  FtStatus (*GetComPortNumber)(FtHandle, long *) = nullptr;

  ~TD2xxApi() {
    if (library != nullptr)
      dlclose(library);
  }
};

bool resolveAll(TD2xxApi &api) {
  void *l = api.library;
  SYS_Resolve(l, "FT_CyclePort", api.CyclePort);
  SYS_Resolve(l, "FT_GetComPortNumber", api.GetComPortNumber);
  return SYS_Resolve(l, "FT_ListDevices", api.ListDevices) && SYS_Resolve(l, "FT_OpenEx", api.OpenEx) &&
         SYS_Resolve(l, "FT_Open", api.Open) && SYS_Resolve(l, "FT_Close", api.Close) &&
         SYS_Resolve(l, "FT_Read", api.Read) && SYS_Resolve(l, "FT_Write", api.Write) &&
         SYS_Resolve(l, "FT_SetBaudRate", api.SetBaudRate) &&
         SYS_Resolve(l, "FT_SetDataCharacteristics", api.SetDataCharacteristics) &&
         SYS_Resolve(l, "FT_SetFlowControl", api.SetFlowControl) && SYS_Resolve(l, "FT_SetRts", api.SetRts) &&
         SYS_Resolve(l, "FT_ClrRts", api.ClrRts) && SYS_Resolve(l, "FT_SetDtr", api.SetDtr) &&
         SYS_Resolve(l, "FT_ClrDtr", api.ClrDtr) && SYS_Resolve(l, "FT_GetModemStatus", api.GetModemStatus) &&
         SYS_Resolve(l, "FT_Purge", api.Purge) && SYS_Resolve(l, "FT_SetTimeouts", api.SetTimeouts) &&
         SYS_Resolve(l, "FT_GetQueueStatus", api.GetQueueStatus) &&
         SYS_Resolve(l, "FT_SetLatencyTimer", api.SetLatencyTimer) &&
         SYS_Resolve(l, "FT_GetBitMode", api.GetBitMode) && SYS_Resolve(l, "FT_SetBitMode", api.SetBitMode) &&
         SYS_Resolve(l, "FT_StopInTask", api.StopInTask) &&
         SYS_Resolve(l, "FT_RestartInTask", api.RestartInTask) &&
         SYS_Resolve(l, "FT_GetLibraryVersion", api.GetLibraryVersion);
}

int asStatus(FtStatus status) { return status > 0xFFFF ? FT_OTHER_ERROR : int(status); }

QString listText(const char (&buffer)[ListTextSize + 1]) {
  return QString::fromLatin1(buffer, int(qstrnlen(buffer, ListTextSize)));
}

class TD2xxAdapter final : public TFtdiAdapter {
public:
  TD2xxAdapter(std::shared_ptr<TD2xxApi> library, FtHandle handle) : api(std::move(library)), h(handle) {}
  ~TD2xxAdapter() override { close(); }
  TD2xxAdapter(const TD2xxAdapter &) = delete;
  TD2xxAdapter &operator=(const TD2xxAdapter &) = delete;

  int setBaudRate(int baud) override { return asStatus(api->SetBaudRate(h, (unsigned long)baud)); }
  int setDataCharacteristics(int bits, int stop, int parity) override {
    return asStatus(api->SetDataCharacteristics(h, uint8_t(bits), uint8_t(stop), uint8_t(parity)));
  }
  int setFlowControlNone(uint8_t xon, uint8_t xoff) override {
    return asStatus(api->SetFlowControl(h, 0, xon, xoff));
  }
  int setRts(bool on) override { return asStatus(on ? api->SetRts(h) : api->ClrRts(h)); }
  int setDtr(bool on) override { return asStatus(on ? api->SetDtr(h) : api->ClrDtr(h)); }
  int getModemStatus(uint32_t &word) override {
    uint64_t raw = 0;
    const int status = asStatus(api->GetModemStatus(h, &raw));
    word = uint32_t(raw & 0xFFFFFFFF);
    return status;
  }
  int purge(int mask) override { return asStatus(api->Purge(h, (unsigned long)mask)); }
  int setTimeouts(int readMs, int writeMs) override {
    return asStatus(
        api->SetTimeouts(h, (unsigned long)std::max(readMs, 0), (unsigned long)std::max(writeMs, 0)));
  }
  int getQueueStatus(uint32_t &rxBytes) override { return asStatus(api->GetQueueStatus(h, &rxBytes)); }
  int read(char *dst, int count, int &got) override {
    uint32_t done = 0;
    const int status = asStatus(api->Read(h, dst, uint32_t(std::max(count, 0)), &done));
    got = int(std::min<uint32_t>(done, uint32_t(std::max(count, 0))));
    return status;
  }
  int write(const char *src, int count, int &written) override {
    uint32_t done = 0;
    const int status = asStatus(api->Write(h, src, uint32_t(std::max(count, 0)), &done));
    written = int(std::min<uint32_t>(done, uint32_t(std::max(count, 0))));
    return status;
  }
  int setLatencyTimer(uint8_t ms) override { return asStatus(api->SetLatencyTimer(h, ms)); }
  int setBitMode(uint8_t mask, uint8_t mode) override { return asStatus(api->SetBitMode(h, mask, mode)); }
  int getBitMode(uint8_t &pins) override { return asStatus(api->GetBitMode(h, &pins)); }
  int cyclePort() override {
    return api->CyclePort != nullptr ? asStatus(api->CyclePort(h)) : FT_OTHER_ERROR;
  }
  int stopInTask() override { return asStatus(api->StopInTask(h)); }
  int restartInTask() override { return asStatus(api->RestartInTask(h)); }
  int close() override {
    if (h == nullptr)
      return FT_INVALID_HANDLE;
    const int status = asStatus(api->Close(h));
    h = nullptr;
    return status;
  }

private:
  std::shared_ptr<TD2xxApi> api;
  FtHandle h;
};

class TD2xxLibraryBackend final : public TFtdiBackend {
public:
  explicit TD2xxLibraryBackend(std::shared_ptr<TD2xxApi> library) : api(std::move(library)) {}

  QString name() const override { return QStringLiteral("D2XX"); }

  std::vector<TFtdiDeviceInfo> listDevices() override {
    std::vector<TFtdiDeviceInfo> devices;
    uint32_t count = 0;
    if (api->ListDevices(&count, nullptr, ListNumberOnly) != 0)
      return devices;
    for (uint32_t index = 0; index < count; ++index) {
      TFtdiDeviceInfo info;
      if (describe(index, info))
        devices.push_back(info);
    }
    return devices;
  }

  std::unique_ptr<TFtdiAdapter> openBySerial(const QString &serial, int &status) override {
    QByteArray text = serial.toLatin1();
    FtHandle handle = nullptr;
    status = asStatus(api->OpenEx(text.data(), OpenBySerialNumber, &handle));
    if (status != FT_OK || handle == nullptr) {
      status = status == FT_OK ? FT_DEVICE_NOT_OPENED : status;
      return nullptr;
    }
    return std::make_unique<TD2xxAdapter>(api, handle);
  }

  uint32_t libraryVersion() const override {
    uint32_t version = 0;
    return api->GetLibraryVersion(&version) == 0 ? version : 0;
  }

private:
  // A device that another program holds cannot be opened for its COM
  // number and is left out, as the driver's own listing does.
  bool describe(uint32_t index, TFtdiDeviceInfo &info) {
    char description[ListTextSize + 1] = {};
    char serial[ListTextSize + 1] = {};
    void *byIndex = reinterpret_cast<void *>(uintptr_t(index));
    if (api->ListDevices(byIndex, description, ListByIndex | OpenByDescription) != 0 ||
        api->ListDevices(byIndex, serial, ListByIndex | OpenBySerialNumber) != 0)
      return false;
    info.description = listText(description);
    info.serial = listText(serial);
    FtHandle handle = nullptr;
    if (api->Open(int(index), &handle) != 0)
      return false;
    long com = -1;
    const bool comKnown = api->GetComPortNumber != nullptr && api->GetComPortNumber(handle, &com) == 0;
    api->Close(handle);
    info.comNumber = comKnown && com > 0 && com <= 256 ? int(com) : 0;
    return true;
  }

  std::shared_ptr<TD2xxApi> api;
};
} // namespace

QStringList FTDI_D2xxLibraryPaths() {
  return {"/usr/local/lib/libftd2xx.so", "/usr/lib/x86_64-linux-gnu/libftd2xx.so",
          "/usr/lib/aarch64-linux-gnu/libftd2xx.so", "/usr/lib64/libftd2xx.so", "/usr/lib/libftd2xx.so"};
}

std::shared_ptr<TFtdiBackend> FTDI_CreateD2xxLibraryBackend() {
  for (const QString &path : FTDI_D2xxLibraryPaths()) {
    if (!QFileInfo::exists(path))
      continue;
    QString why;
    auto api = std::make_shared<TD2xxApi>();
    api->library = SYS_LoadTrustedLibrary(path, why);
    if (api->library == nullptr) {
      LOG_Write("D2XX library not loaded: " + why);
      continue;
    }
    if (resolveAll(*api))
      return std::make_shared<TD2xxLibraryBackend>(std::move(api));
    LOG_Write("D2XX library lacks needed functions: " + path);
  }
  return nullptr;
}
