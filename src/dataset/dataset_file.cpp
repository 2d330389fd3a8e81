#include "dataset/dataset_file.h"

#include "foundation/ansi.h"
#include "foundation/base64.h"
#include "foundation/checksum.h"
#include "foundation/facts.h"
#include "foundation/files.h"
#include "foundation/protection_keys.h"
#include "foundation/seal.h"
#include "foundation/strings.h"

QString DS_DatasetFolder() { return SYS_Facts().DatasetFolder; }

QString DS_ExportFileName(const QString &folder) {
  return FIL_UniqueName(SYS_Facts().WorkFolder, folder, QStringLiteral(".txt"),
                        QStringLiteral("TMV480Z_PRM_"));
}

void DS_ProtectList(QStringList &lines) {
  for (QString &line : lines)
    line = STR_TrimRight(ANSI_Decode(ANSI_Encode(line)));
  CHK_Append(lines, CHK_SEED_DATASET);
  SEAL_Text(lines, SEAL_DatasetKey());
  B64_EncodeText(lines);
}
