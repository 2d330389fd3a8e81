#include "seriallink/device_name.h"

namespace {
constexpr int MaxComNumber = 256;

QString serialOf(const QString &dev) {
  QString serial = dev;
  if (const qsizetype open = serial.indexOf('['); open >= 0)
    serial = serial.mid(open + 1);
  if (const qsizetype close = serial.indexOf(']'); close >= 0)
    serial = serial.left(close);
  return serial;
}
} // namespace

TSerDeviceName SER_ClassifyDevice(const QString &_dev) {
  TSerDeviceName name;
  if (_dev.isEmpty() || _dev.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0)
    return name;
  if (_dev.startsWith('/')) {
    name.portType = SER_COM;
    name.comPath = _dev;
    return name;
  }
  if (_dev.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
    bool ok = false;
    const int number = _dev.mid(3).toInt(&ok, 10);
    if (ok && number >= 1 && number <= MaxComNumber) {
      name.portType = SER_COM;
      name.comPath = QStringLiteral("/dev/ttyS%1").arg(number - 1);
    }
    return name;
  }
  name.portType = _dev.contains(QLatin1String("RM CANview-USB"), Qt::CaseInsensitive) ? SER_RMCAN : SER_USB;
  name.serial = serialOf(_dev);
  return name;
}
