// Base64, the seal and the checksum: opening any text is safe, and what the
// tool writes opens to exactly what it wrote.
#include "foundation/base64.h"
#include "foundation/checksum.h"
#include "foundation/protection_keys.h"
#include "foundation/seal.h"
#include "fuzz_lines.h"

#include <cstdlib>

namespace {
// Round trips are defined for what the tool writes: printable text without
// trailing blanks, in the ANSI code page.
QStringList writable(const QStringList &lines) {
  QStringList out;
  for (QString line : lines) {
    for (QChar &c : line)
      if (c.unicode() < 0x20 || (c.unicode() > 0x7E && c.unicode() < 0xA0) || c.unicode() > 0xFF)
        c = QLatin1Char('x');
    while (line.endsWith(QLatin1Char(' ')))
      line.chop(1);
    out << line;
  }
  return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QStringList lines = FUZZ_Lines(data, size);
  const TSEAL_KEY key = SEAL_DatasetKey();

  // Outside text: decoded, opened and checked without harm.
  QStringList opened = lines;
  B64_DecodeText(opened);
  SEAL_Open(opened, key);
  CHK_Verify(opened, 0);

  const QByteArray raw(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  if (B64_Decode(B64_Encode(raw)) != raw)
    abort();

  const QStringList text = writable(lines);
  if (text.isEmpty())
    return 0;
  QStringList stored = text;
  CHK_Append(stored, 0);
  if (!CHK_Verify(stored, 0))
    abort();
  const QStringList checked = stored;
  SEAL_Text(stored, key);
  if (!B64_EncodeText(stored))
    abort();
  B64_DecodeText(stored);
  if (!SEAL_Open(stored, key) || stored != checked || !CHK_Verify(stored, 0))
    abort();
  return 0;
}
