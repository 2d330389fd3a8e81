#include "cli/cli_port.h"

#include "firmware/run_record.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/port_survey.h"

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

QString CLI_PortSerial(const QString &portName) { return FW_AdapterSerial(portName); }

QString CLI_CannotOpen(const QString &portName) {
  QStringList names;
  QString whyNot;
  const QString serial = CLI_PortSerial(portName);
  for (const TPortCandidate &port : PORT_Survey(ACC_SystemEnvironment())) {
    names.append(port.name);
    if ((port.name == portName || (!port.serial.isEmpty() && port.serial == serial)) && !port.canOpen)
      whyNot = port.whyNot;
  }
  names.removeDuplicates();
  if (!whyNot.isEmpty())
    return QStringLiteral("cannot open \"%1\": %2").arg(portName, whyNot);
  return QStringLiteral("cannot open \"%1\"; ").arg(portName) +
         (names.isEmpty() ? QStringLiteral("no port exists")
                          : QStringLiteral("the ports that exist: ") + names.join(QStringLiteral(", ")));
}
