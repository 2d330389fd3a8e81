// Dictionary files: any text is checked, taken apart and loaded without
// harm; every entry line has an ID and text, and the entries written out
// again read back the same.
#include "dictionary/dict_text.h"
#include "dictionary/dictionary.h"
#include "foundation/checksum.h"
#include "foundation/protection_keys.h"
#include "fuzz_lines.h"

#include <cstdlib>

namespace {
QString idText(uint32_t id) { return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0')).toUpper(); }

// The entries as a dictionary text: a fresh ID line for each new entry, a
// repetition of the ID for each further line of it.
QStringList written(const QList<TDICT_LINE> &entries) {
  QStringList lines{QStringLiteral("Fuzz"), QStringLiteral("[Fuzz]"), QStringLiteral("[FUZ]"),
                    QStringLiteral("[DICTIONARY]")};
  for (const TDICT_LINE &entry : entries)
    lines << idText(entry.id) + u' ' + entry.text;
  return lines;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QStringList lines = FUZZ_Lines(data, size);
  CHK_Verify(lines, CHK_SEED_DICTIONARY);
  TDICT_HEADER header;
  DICT_ReadHeader(lines, header);
  const QList<TDICT_LINE> entries = DICT_ParseLines(lines);
  for (const TDICT_LINE &entry : entries)
    if (entry.id == 0 || entry.text.isEmpty())
      abort();
  // Text that holds no comment marks reads back as it was written.
  const QString all = lines.join(u'\n');
  if (!all.contains(QStringLiteral("//")) && !all.contains(QStringLiteral("/*")) &&
      !all.contains(QStringLiteral("*/"))) {
    const QList<TDICT_LINE> again = DICT_ParseLines(written(entries));
    if (again.size() != entries.size())
      abort();
    for (qsizetype i = 0; i < entries.size(); ++i)
      if (again[i].id != entries[i].id || again[i].text != entries[i].text)
        abort();
  }

  const QString name = FUZZ_File(QStringLiteral("Dict_Fuzz.txt"), data, size);
  if (!name.isEmpty() && DICT_Load(name) && !entries.isEmpty())
    DICT_Text(entries.first().id, QString());
  return 0;
}
