#pragma once
// Fuzz input as the tool would meet it: bytes of a text file, decoded by
// their byte-order mark.
#include "foundation/textfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

inline QStringList FUZZ_Lines(const uint8_t *data, size_t size) {
  return TXT_DecodeLines(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
}

// Fuzz input as a file of the given name in a folder of the run's own;
// empty when it cannot be written.
inline QString FUZZ_File(const QString &name, const uint8_t *data, size_t size) {
  static QTemporaryDir dir;
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) !=
          static_cast<qint64>(size))
    return {};
  return path;
}
