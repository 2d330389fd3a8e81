#include "seriallink/ser_obj.h"

#include "seriallink/device_name.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/virtual_adapter_backend.h"

#include <algorithm>
#include <array>

namespace {
// The maker's adapters with the in-circuit programming pins on CBUS.
constexpr std::array<const char *, 4> AdapterNames{"walrus", "pelican", "plover", "kiwi tester"};
constexpr uint8_t AllPinsOutLow = 0xF0;
constexpr uint8_t NoFlowControl = 0;
} // namespace

TSerObj &SER() {
  static TSerObj port;
  return port;
}

void SER_Reset() {
  TSerObj &port = SER();
  port.serClose();
  port.record = TSerCfg{};
  port.driver = TD2xxLayer{};
  FTDI_ResetBackends();
}

void TSerObj::resetRecord() {
  TSerCfg fresh;
  fresh.logLevel = record.logLevel;
  fresh.logFileName = record.logFileName;
  record = fresh;
  usbLatency = -1;
}

bool TSerObj::isUsbType() const { return record.portType == SER_USB || record.portType == SER_RMCAN; }

bool TSerObj::serOpen(const QString &_dev, int32_t, int32_t _baud, int32_t _data, int32_t _stop,
                      int32_t _paty, int32_t _tout, int32_t _rts, int32_t _dtr) {
  ++uses;
  if (!record.device.isEmpty())
    serClose();
  resetRecord();
  const TSerDeviceName name = SER_ClassifyDevice(_dev);
  bool opened = false;
  if (name.portType == SER_COM)
    opened = openCom(name.comPath);
  else if (name.portType == SER_USB || name.portType == SER_RMCAN)
    opened = openUsb(name.serial, name.portType);

  if (opened) {
    record.device = _dev;
    serSetDCB(_baud, _data, _stop, _paty, _rts, _dtr);
    serSetTimeOut(_tout);
    if (record.portType != SER_COM)
      driver.call("FT_SetFlowControl", [this](TFtdiAdapter &a) {
        driver.flowControl = NoFlowControl;
        return a.setFlowControlNone(driver.xon, driver.xoff);
      });
    if (record.portType == SER_USB)
      applyAdapterNameMask();
  } else {
    record.device.clear();
    resetRecord();
  }
  if (!_dev.isEmpty()) {
    trace(SER_LOG_PORT, opened ? QStringLiteral(" open(%1:%2,%3,%4,%5,%6,%7,%8)=<TRUE>")
                                     .arg(_dev)
                                     .arg(_baud)
                                     .arg(_data)
                                     .arg(_stop)
                                     .arg(_paty)
                                     .arg(_tout)
                                     .arg(_rts)
                                     .arg(_dtr)
                               : " open(" + _dev + ")=<FALSE>");
  }
  return opened;
}

bool TSerObj::openCom(const QString &path) {
  if (!com.open(path))
    return false;
  record.obj = com.handle();
  record.portType = SER_COM;
  return true;
}

bool TSerObj::openUsb(const QString &serial, int32_t portType) {
  if (driver.openBySerial(serial) != FT_OK)
    return false;
  record.portType = portType;
  return true;
}

void TSerObj::applyAdapterNameMask() {
  for (const char *adapter : AdapterNames) {
    if (record.device.contains(QLatin1String(adapter), Qt::CaseInsensitive))
      serSetCBus(AllPinsOutLow);
  }
}

void TSerObj::serClose() {
  if (record.device.isEmpty())
    return;
  ++uses;
  trace(SER_LOG_PORT, QStringLiteral(" close(%1/%2)").arg(record.device).arg(record.portType));
  pinFlush();
  if (record.portType == SER_COM) {
    com.close();
    record.obj = SER_InvalidHandle;
  } else if (isUsbType()) {
    if (record.portType == SER_USB)
      applyAdapterNameMask();
    driver.close();
  }
  record.device.clear();
  record.portType = SER_NONE;
  resetRecord();
}

bool TSerObj::serValid() {
  if (record.portType == SER_COM)
    return com.isValid();
  if (!isUsbType() || !driver.hasDevice())
    return false;
  return driver.quietCall([](TFtdiAdapter &a) { return a.checkAlive(); }) == FT_OK;
}

bool TSerObj::serAdapterLost() {
  if (driver.openedSerial.isEmpty() || !driver.failedSinceOpen)
    return false;
  // Gone means not listed even by a patient look: a slow line is not an
  // unplugged adapter.
  const TPatientDiscovery patient;
  const std::vector<TFtdiListedDevice> devices = FTDI_ListDevices();
  return std::none_of(devices.begin(), devices.end(),
                      [this](const TFtdiListedDevice &d) { return d.info.serial == driver.openedSerial; });
}

int32_t TSerObj::serGetPortType() const { return record.portType; }

QString TSerObj::serGetPortName() const {
  switch (record.portType) {
  case SER_COM: return QStringLiteral("COM");
  case SER_USB: return QStringLiteral("USB");
  case SER_RMCAN: return QStringLiteral("RMCAN");
  default: return QStringLiteral("NONE");
  }
}

QString TSerObj::serGetCurrentDevice() const { return record.device; }
