// korvanite-cli hex FILE [--bin OUT | --info]: loads a HEX file the way the
// firmware update does and reports what the reader made of it, or with
// --info what the file holds (hex_info.h).
#include "cli/cli_command.h"
#include "cli/cli_output.h"
#include "cli/hex_info.h"
#include "firmware/update_state.h"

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

bool writeBinary(const QString &path, const QByteArray &image, QString &problem) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size() || !file.commit()) {
    problem = QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

} // namespace

int CLI_Hex(const QStringList &args, QTextStream &out, QTextStream &err) {
  QCommandLineParser parser;
  const QCommandLineOption binOption(QStringLiteral("bin"), QString(), QStringLiteral("OUT"));
  const QCommandLineOption infoOption(QStringLiteral("info"));
  parser.addOptions({binOption, infoOption});
  parser.addPositionalArgument(QStringLiteral("FILE"), QString());
  if (!parser.parse(QStringList{QStringLiteral("hex")} + args) || parser.positionalArguments().size() != 1) {
    err << (parser.errorText().isEmpty() ? QStringLiteral("hex needs exactly one FILE") : parser.errorText())
        << Qt::endl;
    return CLI_Usage;
  }
  if (parser.isSet(binOption) && parser.isSet(infoOption)) {
    err << "hex takes --bin or --info, not both" << Qt::endl;
    return CLI_Usage;
  }

  const QString path = parser.positionalArguments().constFirst();
  const QString binPath = parser.value(binOption);
  if (parser.isSet(binOption)) {
    const QString problem = FIL_RegularOutputProblem(binPath);
    if (!problem.isEmpty())
      return CLI_Fail(out, err, CLI_E_OUTPUT_FILE, problem);
  }
  QStringList lines;
  QString why;
  if (!TXT_ReadFile(path, lines, nullptr, TXT_MaxFirmwareBytes, &why))
    return CLI_Fail(out, err, UPD_E_NO_FIRMWARE, why);
  if (parser.isSet(infoOption))
    return CLI_HexInfo(lines, out, err);

  QByteArray image(imageSize, static_cast<char>(0xFF));
  uint32_t byt = 0;
  uint32_t aLo = 0;
  uint32_t aHi = 0;
  const int32_t result =
      hLoadFromTSLHex(lines, image, nullptr, 0, imageSize, 0, windowLast, byt, aLo, aHi, false);
  // A failed load has no range to tell: its bounds are the reader's
  // starting values, not addresses.
  if (result != 0)
    return CLI_Fail(out, err, result, hErrorText());
  out << "bytes=" << byt << '\n' << "low=" << hex8(aLo) << '\n' << "high=" << hex8(aHi) << '\n';
  if (parser.isSet(binOption)) {
    // bufOff is 0, so image offsets are HEX addresses.
    const QByteArray stored = image.mid(aLo, qsizetype{aHi} - aLo + 1);
    QString problem;
    if (!writeBinary(binPath, stored, problem))
      return CLI_Fail(out, err, CLI_E_OUTPUT_FILE, problem);
  }
  return CLI_EndResult(out, true);
}
