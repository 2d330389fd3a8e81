// The list of ports that could lead to an instrument, and the two lookups
// between list positions and entries.
#include "seriallink/ser_obj.h"

#include "seriallink/device_name.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/port_filter.h"

#include <QSerialPortInfo>
#include <array>

namespace {
constexpr int MaxComNumber = 256;

struct TDescriptionRule {
  const char *text;
  int32_t bit;
};
// Checked in this order; a later match overrides an earlier one.
constexpr std::array<TDescriptionRule, 7> DescriptionRules{{{"RM CANview-USB", SER_FilterCanView},
                                                            {"FT230X Basic UART", SER_FilterFt230x},
                                                            {"FT232R USB UART", SER_FilterFt232r},
                                                            {"walrus", SER_FilterWalrus},
                                                            {"pelican", SER_FilterPelican},
                                                            {"plover", SER_FilterPlover},
                                                            {"kiwi tester", SER_FilterKiwi}}};

bool accepted(const QString &description, int32_t filter, const QString &custID) {
  bool accept = (filter & SER_AcceptUndecided) != 0;
  for (const TDescriptionRule &rule : DescriptionRules) {
    if (description.contains(QLatin1String(rule.text), Qt::CaseInsensitive))
      accept = (filter & rule.bit) != 0;
  }
  if (!custID.isEmpty() && description.contains(custID, Qt::CaseInsensitive))
    accept = (filter & SER_CustomRule) != 0;
  return accept;
}

QString comName(const TFtdiDeviceInfo &info) {
  return info.comNumber > 0 && info.comNumber <= MaxComNumber ? "COM" + QString::number(info.comNumber)
                                                              : QString();
}

void removeIgnoringCase(QStringList &list, const QString &text) {
  list.removeIf([&text](const QString &entry) { return entry.compare(text, Qt::CaseInsensitive) == 0; });
}

QStringList systemPorts() {
  QStringList ports;
  for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
    if (!info.systemLocation().isEmpty())
      ports.append(info.systemLocation());
  }
  ports.removeDuplicates();
  return ports;
}
} // namespace

QString SER_UsbEntry(const TFtdiDeviceInfo &info) {
  QString entry = "USB:[" + info.serial + ']';
  if (!info.description.isEmpty())
    entry += ' ' + info.description;
  if (const QString com = comName(info); !com.isEmpty())
    entry += " {" + com + '}';
  return entry;
}

void TSerObj::serQueryPorts(QStringList &_dst, const QString &_devID, int32_t _filter,
                            const QString &_custID) {
  _dst.clear();
  _dst.append(QStringLiteral("NONE"));
  if (!record.device.isEmpty() && record.device != QLatin1String("NONE"))
    _dst.append(record.device);
  if (record.logLevel & SER_LOG_QUERY)
    loggi("USL::deviceFilter=" + QString::number(_filter));
  if (_filter & SER_ListSystemPorts)
    _dst.append(systemPorts());

  if (FTDI_DATA().present && (_filter & SER_AnyFtdiRule) != 0) {
    driver.showErrors = false;
    for (const TFtdiListedDevice &device : FTDI_ListDevices()) {
      const bool accept = accepted(device.info.description, _filter, _custID);
      if (record.logLevel & SER_LOG_QUERY)
        loggi("USL::devDesc=<" + device.info.description + ">-<" + (accept ? "True" : "False") + '>');
      if (!accept)
        continue;
      // The device is listed in its USB form only.
      if (const QString portName = comName(device.info); !portName.isEmpty())
        removeIgnoringCase(_dst, portName);
      if (!device.info.systemPort.isEmpty())
        removeIgnoringCase(_dst, device.info.systemPort);
      _dst.append(SER_UsbEntry(device.info));
    }
  }

  if (!_devID.isEmpty()) {
    _dst.append(_devID);
    _dst.removeDuplicates();
  }
}

QString TSerObj::serIndexToInterfaceName(int32_t _idx, const QStringList &_src) const {
  if (_idx < 0 || _idx >= _src.size())
    return {};
  return _src.at(_idx).toUpper();
}

int32_t TSerObj::serInterfaceNameToIndex(const QString &_dev, const QStringList &_src) const {
  const QString wanted = _dev.toUpper();
  for (int32_t i = 0; i < _src.size(); ++i) {
    if (_src.at(i).toUpper() == wanted)
      return i;
  }
  return -1;
}
