// A dropped or found file: the signature scan and the file classification
// take any text without harm.
#include "firmware/firmware_signature.h"
#include "firmware/import_file.h"
#include "foundation/facts.h"
#include "fuzz_lines.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  FW_ReadSignature(FUZZ_Lines(data, size));
  MEM_FindPattern(QStringLiteral("_0xCA97_VERSION=~~~~"), bytes, 64);

  const QString name = FUZZ_File(QStringLiteral("TMV480Z_FIRMWARE_G1.txt"), data, size);
  if (!name.isEmpty())
    ImportFile(name, false, TDS_OPTIONS{});
  return 0;
}
