#include "seriallink/d2xx_layer.h"

#include "foundation/shell.h"
#include "seriallink/ftdi_backends.h"

#include <array>

namespace {
// Serial numbers are handed over in a 50-character buffer.
constexpr int MaxSerialLength = 49;
} // namespace

QString D2XX_StatusText(int status) {
  static const std::array<const char *, 18> texts{"",
                                                  " - Invalid handle...",
                                                  " - Device not found...",
                                                  " - Device not opened...",
                                                  " - General IO error...",
                                                  " - Insufficient resources...",
                                                  " - Invalid parameter...",
                                                  " - Invalid baud rate...",
                                                  " Device not opened for erase...",
                                                  " Device not opened for write...",
                                                  " - Failed to write...",
                                                  " - EEPROM read failed...",
                                                  " - EEPROM write failed...",
                                                  " - EEPROM erase failed...",
                                                  " - EEPROM not present...",
                                                  " - EEPROM not programmed...",
                                                  " - Invalid arguments...",
                                                  " - Other error ..."};
  if (status < 0 || status >= int(texts.size()))
    return {};
  return QString::fromLatin1(texts[size_t(status)]);
}

int TD2xxLayer::record(const char *label, int status) {
  lastStatus = status;
  if (status != FT_OK && showErrors && label != nullptr) {
    // A status the table does not know shows a box with an empty text.
    const QString text =
        status > FT_OTHER_ERROR ? QString() : QString::fromLatin1(label) + D2XX_StatusText(status);
    SHELL().errorBox(text);
  }
  return status;
}

int TD2xxLayer::call(const char *label, const std::function<int(TFtdiAdapter &)> &op) {
  return record(label, run(op));
}

int TD2xxLayer::quietCall(const std::function<int(TFtdiAdapter &)> &op) { return record(nullptr, run(op)); }

int TD2xxLayer::run(const std::function<int(TFtdiAdapter &)> &op) {
  if (!adapter)
    return FT_INVALID_HANDLE;
  const int status = op(*adapter);
  failedSinceOpen = failedSinceOpen || status != FT_OK;
  return status;
}

int TD2xxLayer::openBySerial(const QString &serial) {
  adapter.reset();
  int status = FT_DEVICE_NOT_FOUND;
  if (FTDI_DATA().present)
    adapter = FTDI_OpenBySerial(serial.left(MaxSerialLength), status);
  openedSerial = adapter ? serial.left(MaxSerialLength) : QString();
  failedSinceOpen = false;
  return record("Open_USB_Device_By_Serial_Number", adapter ? FT_OK : status);
}

int TD2xxLayer::close() {
  const int status = call("FT_Close", [](TFtdiAdapter &a) { return a.close(); });
  adapter.reset();
  return status;
}
