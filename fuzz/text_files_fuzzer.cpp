// Text files in every encoding the reader takes, and INI settings read from
// them: decoding never fails, and a value written reads back whatever the
// file held before.
#include "foundation/settings.h"
#include "fuzz_lines.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  TTextEncoding found = TTextEncoding::Ansi;
  const QStringList lines = TXT_DecodeLines(bytes, &found);
  // What the reader decoded, written in its encoding, reads back the same.
  if (found != TTextEncoding::Ansi && TXT_DecodeLines(TXT_EncodeLines(lines, found)) != lines)
    abort();

  const QString ini = FUZZ_File(QStringLiteral("fuzz.ini"), data, size);
  if (ini.isEmpty())
    return 0;
  INI_ReadRaw(ini, QStringLiteral("Config"), QStringLiteral("Key"));
  const QString value = QStringLiteral("v\u00E4lue \u0416 1");
  if (INI_WriteValue(ini, QStringLiteral("Fuzz"), QStringLiteral("Probe"), value) &&
      INI_ReadRaw(ini, QStringLiteral("Fuzz"), QStringLiteral("Probe")) != value)
    abort();
  return 0;
}
