#include "device/parameter_format.h"

#include "device/frame_codes.h"
#include "device/frame_protocol.h"
#include "foundation/bytes.h"
#include "foundation/facts.h"
#include "foundation/format.h"
#include "foundation/strings.h"
#include "foundation/textfile.h"

#include <cstdlib>

namespace {
constexpr int enumerationMask = 0xF000;
constexpr int enumerationFormat = 0x9000;

QStringList &textCache() {
  static QStringList cache;
  return cache;
}

int formatKind(const TPRM_DATA &d) { return (d.fmt >> 8) & 0xF; }

int digitCount(int32_t min, int32_t max) {
  const int64_t larger = std::max(std::llabs(int64_t(min)), std::llabs(int64_t(max)));
  return larger == 0 ? 0 : int(QString::number(larger).size());
}

QString numberText(int32_t value, const TPRM_DATA &d, int decimals) {
  const QString pattern = QString(d.min < 0 ? QStringLiteral("-") : QString()) + u'0' +
                          QString::number(digitCount(d.min, d.max) - decimals) + u'.' +
                          QString::number(decimals);
  return FMT_Number(value, pattern);
}

QString dashes(const TPRM_DATA &d) {
  const int count = std::min(digitCount(d.min, d.max) + (d.min < 0 ? 1 : 0), 16);
  return QString(count, u'-');
}

QString entryLine(QByteArray reply) {
  const uint32_t code = BYT_TakeLE(reply, 2);
  const uint32_t number = BYT_TakeLE(reply, 2);
  QString line = QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper() + STR_FieldSeparator +
                 QString::number(number);
  // An entry cut inside a piece ends its texts there.
  while (!reply.isEmpty()) {
    const qsizetype before = reply.size();
    const QString text = PRM_DecodeText(BYT_TakePiece(reply));
    if (reply.size() == before)
      break;
    line += STR_FieldSeparator + text;
  }
  return line;
}

void fillCache() {
  QByteArray countReply =
      DEV_Command(DEV_ParameterCode, DEV_ValueTextArgument, BYT_FromLE(2, DEV_CountRequest));
  if (countReply.isEmpty())
    return;
  const uint32_t entries = BYT_TakeLE(countReply, 2);
  QStringList &cache = textCache();
  for (uint32_t i = 0; i < entries; ++i)
    cache.append(entryLine(DEV_Command(DEV_ParameterCode, DEV_ValueTextArgument, BYT_FromLE(2, i))));
  if (SYS_Facts().Devl)
    TXT_WriteFile(SYS_Facts().TempFolder + QStringLiteral("_text_.txt"), cache, TTextEncoding::Utf16LE);
}
} // namespace

const QStringList &PRM_TextCache() { return textCache(); }

void PRM_ClearTextCache() { textCache().clear(); }

TPRM_VALUE_TEXT PRM_ValueText(int tableCode, int32_t value, int column) {
  if (textCache().isEmpty())
    fillCache();
  const uint32_t wanted = uint32_t(value & 0xFF) + uint32_t(tableCode);
  TPRM_VALUE_TEXT result;
  QString text;
  for (const QString &line : textCache()) {
    if (STR_HexToInt(STR_GetField(line, 0)) == wanted) {
      result.number = STR_ToInt(STR_GetField(line, 1));
      text = STR_GetField(line, column + 2);
      break;
    }
  }
  result.text = text.isEmpty() ? u'?' + QString::number(value) + u'?' : u'"' + text + u'"';
  return result;
}

bool PRM_IsEnumeration(const TPRM_DATA &d) { return (d.fmt & enumerationMask) == enumerationFormat; }

bool PRM_IsDecimalFormat(const TPRM_DATA &d) { return !PRM_IsEnumeration(d) && formatKind(d) <= 1; }

int PRM_Decimals(const TPRM_DATA &d) { return PRM_IsDecimalFormat(d) ? d.fmt & 0xF : 0; }

QString PRM_FormatValue(int32_t value, const TPRM_DATA &d) {
  if (PRM_IsEnumeration(d))
    return PRM_ValueText(d.fmt, value, 0).text;
  const int decimals = d.fmt & 0xF;
  switch (formatKind(d)) {
  case 0: return numberText(value, d, decimals);
  case 1: return value == d.def ? dashes(d) : numberText(value, d, decimals);
  case 8: return FMT_Number(value, QStringLiteral("0X8"));
  case 9: return FMT_Hours(uint32_t(value), 7);
  case 10: return d.asc;
  case 11: return {};
  default: return QStringLiteral("???");
  }
}
