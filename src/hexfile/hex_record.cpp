#include "hexfile/hex_record.h"

namespace {

constexpr size_t minimumLineLength = 11; // colon, count, address, type, checksum

int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

} // namespace

void HEX_NormaliseLine(const QString &line, std::string &work) {
  work.clear();
  for (const QChar ch : line) {
    const char16_t u = ch.unicode();
    if (u <= 32 || u > 127)
      continue;
    work.push_back(u >= 'a' && u <= 'z' ? static_cast<char>(u - 'a' + 'A') : static_cast<char>(u));
  }
}

THexError HEX_DecodeRecord(const std::string &text, THexRecord &record) {
  record.size = 0;
  if (text.size() < minimumLineLength)
    return HEX_LineTooShort;
  if (text[0] != ':')
    return HEX_NoColon;
  if (text.size() % 2 == 0)
    return HEX_OddDigits;
  for (size_t i = 1; i < text.size(); ++i)
    if (hexValue(text[i]) < 0)
      return HEX_NonHexDigit;
  const size_t byteCount = (text.size() - 1) / 2;
  if (byteCount > HEX_RecordCapacity)
    return HEX_Length;

  uint8_t sum = 0;
  for (size_t i = 0; i < byteCount; ++i) {
    const auto value = static_cast<uint8_t>(hexValue(text[1 + 2 * i]) << 4 | hexValue(text[2 + 2 * i]));
    record.bytes[i] = value;
    sum = static_cast<uint8_t>(sum + value);
  }
  record.size = byteCount;
  if (sum != 0)
    return HEX_Checksum;
  if (byteCount != size_t{record.count()} + 5)
    return HEX_Length;
  return HEX_OK;
}
