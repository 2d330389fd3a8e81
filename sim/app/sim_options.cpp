#include "sim_options.h"

#include <QCommandLineParser>

namespace {
bool toNumber(const QString &text, uint32_t max, uint32_t &value) {
  bool valid = false;
  const qulonglong number = text.toULongLong(&valid, 0);
  value = uint32_t(number);
  return valid && number <= max;
}
} // namespace

bool SIM_ParseOptions(const QStringList &arguments, SimOptions &options, QString &message, bool &helpAsked) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Simulated TMV-480Z instrument behind a virtual USB adapter (loopback TCP) and, with --pty, "
      "on a pseudo-terminal."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Show this help."));
  const QCommandLineOption port(QStringLiteral("port"),
                                QStringLiteral("TCP port on 127.0.0.1 (0 = any free port)."),
                                QStringLiteral("N"), QStringLiteral("0"));
  const QCommandLineOption serial(QStringLiteral("serial"),
                                  QStringLiteral("Adapter serial number (no blanks, at most 15)."),
                                  QStringLiteral("S"), options.name.serial);
  const QCommandLineOption com(QStringLiteral("com"),
                               QStringLiteral("COM number the adapter reports (0 = none)."),
                               QStringLiteral("N"), QStringLiteral("0"));
  const QCommandLineOption pty(QStringLiteral("pty"),
                               QStringLiteral("Also serve the instrument on a pseudo-terminal."));
  const QCommandLineOption version(QStringLiteral("fw-version"), QStringLiteral("Firmware version text."),
                                   QStringLiteral("TEXT"), options.identity.vers);
  const QCommandLineOption project(QStringLiteral("project"), QStringLiteral("Project (device) name."),
                                   QStringLiteral("TEXT"), options.identity.proj);
  const QCommandLineOption deviceSerial(QStringLiteral("device-serial"),
                                        QStringLiteral("Instrument serial number."), QStringLiteral("N"),
                                        QString::number(options.identity.serial));
  const QCommandLineOption hours(QStringLiteral("op-time"), QStringLiteral("Operating time in seconds."),
                                 QStringLiteral("N"), QString::number(options.identity.opTime));
  const QCommandLineOption firmware(
      QStringLiteral("firmware"),
      QStringLiteral("Intel HEX firmware in the flash; its identity block gives the "
                     "version and SID (else --fw-version and the built-in SID). "
                     "With --pic and no file, the flash holds the test image "
                     "of version --fw-version."),
      QStringLiteral("FILE"));
  const QCommandLineOption pic(
      QStringLiteral("pic"),
      QStringLiteral("PIC24 behind the adapter's CBUS pins for in-circuit programming: "
                     "EP512 (PIC24EP512GP806) or HJ128 (PIC24HJ128GP504)."),
      QStringLiteral("PART"));
  const QCommandLineOption executive(QStringLiteral("executive"),
                                     QStringLiteral("The PIC24 holds the programming executive."));
  const QCommandLineOption blank(
      QStringLiteral("blank"),
      QStringLiteral("The PIC24's flash is erased: no firmware runs (a new or dead part)."));
  const QCommandLineOption timing(
      QStringLiteral("timing"),
      QStringLiteral("Model the wire (10 bits a byte at the set baud rate), a 1 ms "
                     "latency timer and flash times (row 1.5 ms, page erase 20 ms)."));
  parser.addOptions({help, port, serial, com, pty, version, project, deviceSerial, hours, firmware, pic,
                     executive, blank, timing});

  helpAsked = false;
  if (!parser.parse(arguments)) {
    message = parser.errorText();
    return false;
  }
  if (parser.isSet(help)) {
    helpAsked = true;
    message = parser.helpText();
    return false;
  }
  if (!parser.positionalArguments().isEmpty()) {
    message = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
    return false;
  }
  uint32_t portNumber = 0, comNumber = 0;
  if (!toNumber(parser.value(port), 65535, portNumber) || !toNumber(parser.value(com), 255, comNumber) ||
      !toNumber(parser.value(deviceSerial), UINT32_MAX, options.identity.serial) ||
      !toNumber(parser.value(hours), UINT32_MAX, options.identity.opTime)) {
    message = QStringLiteral("A number option is out of range or no number.");
    return false;
  }
  const QString serialText = parser.value(serial);
  if (serialText.isEmpty() || serialText.size() > 15 || serialText.contains(QLatin1Char(' '))) {
    message = QStringLiteral("The serial number must be 1 to 15 characters without blanks.");
    return false;
  }
  for (const QString &text : {parser.value(version), parser.value(project)})
    if (text.toLatin1().size() > 252) {
      message = QStringLiteral("Identity texts are at most 252 characters long.");
      return false;
    }
  options.port = quint16(portNumber);
  options.pty = parser.isSet(pty);
  options.name.serial = serialText;
  options.name.comNumber = int(comNumber);
  options.identity.vers = parser.value(version);
  options.identity.proj = parser.value(project);
  options.firmwareFile = parser.value(firmware);
  options.pic = parser.value(pic).toUpper();
  if (!options.pic.isEmpty() && options.pic != QStringLiteral("EP512") &&
      options.pic != QStringLiteral("HJ128")) {
    message = QStringLiteral("--pic takes EP512 or HJ128.");
    return false;
  }
  options.executive = parser.isSet(executive);
  options.blank = parser.isSet(blank);
  if (options.blank && options.pic.isEmpty()) {
    message = QStringLiteral("--blank needs --pic.");
    return false;
  }
  options.timing = parser.isSet(timing);
  return true;
}
