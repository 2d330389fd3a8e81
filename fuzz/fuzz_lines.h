#pragma once
// Fuzz input as the tool would meet it: bytes of a text file, decoded by
// their byte-order mark.
#include "foundation/textfile.h"

#include <cstddef>
#include <cstdint>

inline QStringList FUZZ_Lines(const uint8_t *data, size_t size) {
  return TXT_DecodeLines(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
}
