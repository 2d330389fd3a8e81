#include "hexfile/hex_errors.h"

QString HEX_ErrorMessage(THexError code, uint8_t recordType) {
  switch (code) {
  case HEX_OK: return {};
  case HEX_OutOfRange: return QStringLiteral("data out of specified range");
  case HEX_BadSegment: return QStringLiteral("illegal segment declaration");
  case HEX_BadLinear: return QStringLiteral("illeagal linear offset declaration");
  case HEX_Unsupported99: return QStringLiteral("unsupported command \"99\"");
  case HEX_UnsupportedType:
    return QStringLiteral("unsupported command <%1>")
        .arg(QString::number(recordType, 16).toUpper(), 2, QLatin1Char('0'));
  case HEX_NoLines: return QStringLiteral("no data found");
  case HEX_NothingStored: return QStringLiteral("no data at all");
  case HEX_BufferExceeded: return QStringLiteral("data exceeds buffer size");
  case HEX_LineTooShort: return QStringLiteral("data string is too short for iHEX");
  case HEX_NoColon: return QStringLiteral("format violation \":\"");
  case HEX_OddDigits: return QStringLiteral("number of digits is not even");
  case HEX_NonHexDigit: return QStringLiteral("non hex digit(s) found");
  case HEX_Checksum: return QStringLiteral("data checksum");
  case HEX_Length: return QStringLiteral("data length");
  }
  return {};
}
