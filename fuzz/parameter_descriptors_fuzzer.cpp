// Parameter descriptors as the instrument sends them, read the way the
// parameter list reads a buffered reply, and the rows the list is made of:
// a reply is taken apart a whole piece at a time, any descriptor formats,
// and the ID and value a row is written with read back from it.
#include "dataset/parameter_list.h"
#include "device/parameter_data.h"
#include "device/parameter_format.h"
#include "foundation/bytes.h"
#include "fuzz_lines.h"

#include <cstdlib>

namespace {
constexpr int maxDescriptors = 64;

void checkRow(const TPRM_DATA &d) {
  PRM_FormatValue(d.val, d);
  const TDS_ROW row = DS_ReadRow(DS_Row(d));
  if (row.id != QString::number(d.cod) || row.value != QString::number(d.val))
    abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  QByteArray reply(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  for (int i = 0; i < maxDescriptors && !reply.isEmpty(); ++i) {
    const QByteArray before = reply;
    QByteArray rest = reply;
    const QByteArray piece = BYT_TakePiece(rest);
    checkRow(PRM_ParseDescriptor(reply));
    // A whole piece is taken, header and all; a piece cut short stays where
    // it is.
    if (reply != rest ||
        (reply.size() < before.size() && !before.left(before.size() - reply.size()).endsWith(piece)))
      abort();
    if (reply.size() == before.size())
      break;
  }
  // Rows of a parameter list file, whatever they hold.
  for (const QString &line : FUZZ_Lines(data, size))
    DS_ReadRow(line);
  return 0;
}
