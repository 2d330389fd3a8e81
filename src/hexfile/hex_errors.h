#pragma once
// Error codes of the HEX reader. 3xx are faults of the content, 4xx faults
// of a single line's form.
#include <QString>
#include <cstdint>

enum THexError : int32_t {
  HEX_OK = 0,
  HEX_OutOfRange = 301,
  HEX_BadSegment = 302,
  HEX_BadLinear = 303,
  HEX_Unsupported99 = 304,
  HEX_UnsupportedType = 305,
  HEX_NoLines = 306,
  HEX_NothingStored = 307,
  HEX_BufferExceeded = 308,
  HEX_LineTooShort = 401,
  HEX_NoColon = 402,
  HEX_OddDigits = 403,
  HEX_NonHexDigit = 404,
  HEX_Checksum = 405,
  HEX_Length = 406,
};

// The message of a code; recordType only shapes the text of 305.
QString HEX_ErrorMessage(THexError code, uint8_t recordType = 0);
