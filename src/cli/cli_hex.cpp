// korvanite-cli hex FILE [--bin OUT]: loads a HEX file the way the firmware
// update does and reports what the reader made of it.
#include "cli/cli_command.h"

#include "foundation/regular_file.h"
#include "foundation/textfile.h"
#include "hexfile/hex_reader.h"

#include <QCommandLineParser>
#include <QSaveFile>

namespace {

// The firmware update's window and image size.
constexpr uint32_t imageSize = 0x2100000;
constexpr uint32_t windowLast = imageSize - 1;

QString hex8(uint32_t value) {
  return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

bool writeBinary(const QString &path, const QByteArray &image, QTextStream &err) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size() || !file.commit()) {
    err << "cannot write \"" << path << "\": " << file.errorString() << Qt::endl;
    return false;
  }
  return true;
}

} // namespace

int CLI_Hex(const QStringList &args, QTextStream &out, QTextStream &err) {
  QCommandLineParser parser;
  const QCommandLineOption binOption(QStringLiteral("bin"), QString(), QStringLiteral("OUT"));
  parser.addOption(binOption);
  parser.addPositionalArgument(QStringLiteral("FILE"), QString());
  if (!parser.parse(QStringList{QStringLiteral("hex")} + args) || parser.positionalArguments().size() != 1) {
    err << (parser.errorText().isEmpty() ? QStringLiteral("hex needs exactly one FILE") : parser.errorText())
        << Qt::endl;
    return CLI_Usage;
  }

  const QString path = parser.positionalArguments().constFirst();
  const QString binPath = parser.value(binOption);
  if (parser.isSet(binOption)) {
    const QString problem = FIL_RegularOutputProblem(binPath);
    if (!problem.isEmpty()) {
      err << problem << Qt::endl;
      return CLI_Failure;
    }
  }
  QStringList lines;
  QString why;
  if (!TXT_ReadFile(path, lines, nullptr, TXT_MaxFirmwareBytes, &why)) {
    err << why << Qt::endl;
    return CLI_Failure;
  }

  QByteArray image(imageSize, static_cast<char>(0xFF));
  uint32_t byt = 0;
  uint32_t aLo = 0;
  uint32_t aHi = 0;
  const int32_t result =
      hLoadFromTSLHex(lines, image, nullptr, 0, imageSize, 0, windowLast, byt, aLo, aHi, false);
  const TERROR_OBJECT &error = hErrorObject();
  out << "result=" << result << '\n'
      << "message=" << error.msg << '\n'
      << "bytes=" << byt << '\n'
      << "low=" << hex8(aLo) << '\n'
      << "high=" << hex8(aHi) << Qt::endl;
  if (result != 0) {
    err << "ERROR(" << result << ")=<" << error.msg << ">" << Qt::endl;
    return CLI_Failure;
  }

  if (parser.isSet(binOption)) {
    // bufOff is 0, so image offsets are HEX addresses.
    const QByteArray stored = image.mid(aLo, qsizetype{aHi} - aLo + 1);
    if (!writeBinary(binPath, stored, err))
      return CLI_Failure;
  }
  return CLI_Success;
}
