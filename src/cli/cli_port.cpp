#include "cli/cli_port.h"

#include "seriallink/ftdi_backends.h"

namespace {
const QString instrumentAdapter = QStringLiteral("TMV-480Z");
const QString usbPrefix = QStringLiteral("USB:[");
} // namespace

QString CLI_DefaultPort() {
  for (const TFtdiListedDevice &device : FTDI_ListDevices())
    if (device.info.description == instrumentAdapter)
      return usbPrefix + device.info.serial + QLatin1Char(']');
  return {};
}

QString CLI_PortName(const QString &argument) {
  const bool listed = argument.startsWith(usbPrefix) || argument.startsWith(QLatin1String("COM")) ||
                      argument.startsWith(QLatin1Char('/')) || argument == QLatin1String("NONE");
  return listed ? argument : usbPrefix + argument + QLatin1Char(']');
}

QString CLI_PortSerial(const QString &portName) {
  if (!portName.startsWith(usbPrefix))
    return portName;
  return portName.mid(usbPrefix.size()).section(QLatin1Char(']'), 0, 0);
}
