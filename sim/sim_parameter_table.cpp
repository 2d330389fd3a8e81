// The parameter set of a simulated instrument: every class, every format
// kind, live parameters that refuse writes, codes the tool never exports,
// and names in the instrument's character set.
#include "sim_parameters.h"

namespace {
constexpr uint16_t systemFlag = 0x0004;
constexpr uint16_t liveFlag = 0x1000;

QByteArray bytes(const char *text) { return QByteArray(text); }

SimParameter number(uint16_t code, uint16_t flags, uint16_t format, int32_t min, int32_t max, int32_t value,
                    const char *name, const char *unit, const char *shown) {
  SimParameter p;
  p.code = code;
  p.flags = flags;
  p.format = format;
  p.min = min;
  p.max = max;
  p.value = value;
  p.name = bytes(name);
  p.unit = bytes(unit);
  p.shown = QString::fromUtf8(shown);
  return p;
}

std::vector<SimParameter> curve() {
  std::vector<SimParameter> points;
  for (uint16_t i = 0; i < 24; ++i) {
    const int32_t value = -2000 + i * 731;
    const QString shown = (value < 0   ? QStringLiteral("-")
                           : value > 0 ? QStringLiteral("+")
                                       : QString()) +
                          QStringLiteral("%1.%2")
                              .arg(std::abs(value) / 100, 3, 10, QLatin1Char('0'))
                              .arg(std::abs(value) % 100, 2, 10, QLatin1Char('0'));
    SimParameter p = number(uint16_t(2100 + i), 0, 0x0002, -20000, 20000, value, "", "mV", "");
    p.name = QByteArray("Curve point ") + QByteArray::number(i + 1);
    p.shown = shown;
    points.push_back(p);
  }
  points.push_back(number(2399, 0, 0x0000, 0, 24, 24, "Curve points", "", "24"));
  return points;
}
} // namespace

SimParameterSet::SimParameterSet() {
  std::vector<SimParameter> &set = parameters_;
  set.push_back(number(0, 0, 0x0000, 0, 0xFFFF, 1, "Parameter set version", "", "00001"));
  set.push_back(number(1103, systemFlag, 0x0000, 0, 999999, 480123, "Serial number", "", "480123"));
  set.push_back(
      number(1104, systemFlag, 0x0800, 0, 0x7FFFFFFF, 0x00AB12CD, "Hardware key", "", "0x00AB12CD"));
  SimParameter hours =
      number(1105, systemFlag | liveFlag, 0x0900, 0, 0x7FFFFFFF, 4444444, "Operating time", "h", "");
  hours.writeRule = SimWriteRule::Refuse;
  set.push_back(hours);
  set.push_back(number(1200, 0, 0x0001, -50, 1000, 123, "Temperature offset",
                       "\x01"
                       "C",
                       "+012.3"));
  set.push_back(number(1201, 0, 0x0001, -50, 1000, -7, "Temperature trim",
                       "\x01"
                       "C",
                       "-000.7"));
  SimParameter limit = number(1210, 0, 0x0102, 0, 5000, 0, "Alarm limit", "m\x05/h", "----");
  set.push_back(limit);
  SimParameter limit2 = number(1211, 0, 0x0102, 0, 5000, 1234, "Warning limit", "m\x05/h", "12.34");
  set.push_back(limit2);
  SimParameter offset = number(1212, 0, 0x0100, -99, 99, -99, "Zero offset", "", "---");
  offset.def = -99;
  set.push_back(offset);
  SimParameter location = number(1300, 0, 0x0A00, 0, 1, 0, "Location", "", "Halle3S\u00FCd");
  location.asc = QByteArray("Halle 3 S\xFC"
                            "d");
  set.push_back(location);
  set.push_back(number(1301, 0, 0x0B00, 0, 9, 5, "Reserved", "", ""));
  set.push_back(number(1302, 0, 0x0500, 0, 10, 3, "Service mode", "", "???"));
  set.push_back(number(1400, 0, 0x9120, 0, 3, 3, "Volume unit", "", "\"Liter\""));
  set.push_back(number(1401, 0, 0x9120, 0, 0x1FF, 0x1FF, "Display range", "", "\"Maximum\""));
  set.push_back(number(1402, 0, 0x9120, 0, 0xFF, 0x40, "Pulse output", "", "?64?"));
  set.push_back(number(1403, 0, 0x9120, 0, 3, 0, "Backlight", "", "\"Notset\""));
  // ОБЪЁМ ТРУБЫ, in the instrument's character set.
  set.push_back(number(1500, 0, 0x0003, 0, 99999, 12500, "\x8E\x81\x9A\xCB\x8C \x92\x90\x93\x81\x9B", "m\x05",
                       "12.500"));
  SimParameter measured = number(1600, liveFlag, 0x0001, -400, 1250, 215, "Measured temperature",
                                 "\x01"
                                 "C",
                                 "");
  measured.writeRule = SimWriteRule::Refuse;
  set.push_back(measured);
  set.push_back(number(1841, 0, 0x0004, 0, 99999, 10000, "Gain", "", "1.0000"));
  set.push_back(number(1850, systemFlag, 0x0000, -1000, 1000, -12, "Calibration offset", "", "-0012"));
  set.push_back(number(1899, 0, 0x0000, 0, 65535, 2024, "Calibration year", "", "02024"));
  for (const SimParameter &point : curve())
    set.push_back(point);
  set.push_back(number(2400, systemFlag, 0x0000, 0, 9, 2, "Curve type", "", "2"));
  set.push_back(number(3001, 0, 0x0000, 0, 100, 60, "Display contrast", "%", "060"));
  set.push_back(number(10000, 0, 0x0000, 0, 9, 1, "Factory switch", "", "1"));
  set.push_back(number(10001, systemFlag, 0x0000, 0, 9, 4, "Factory mode", "", "4"));

  const auto text = [](uint16_t code, uint16_t n, const char *en, const char *de) {
    return SimValueText{code, n, {QByteArray(en), QByteArray(de)}};
  };
  valueTexts_ = {text(0x9120, 0, "Not set", "Nicht gesetzt"),
                 text(0x9121, 1, "Off", "Aus"),
                 text(0x9122, 2, "On", "Ein"),
                 text(0x9123, 3, "Liter", "Liter"),
                 text(0x921F, 31, "Maximum", "Maximum"),
                 text(0x9230, 0, "", "")};
}
