#pragma once
// The firmware in the instrument's flash, given as Intel HEX text: the
// version and SID of its identity block, as the running firmware reports
// them. Read on the instrument's side, independent of the tool's reader.
#include <QString>
#include <QStringList>

struct SimFirmwareTags {
  QString version; // empty when the tag is missing
  QString sid;
};

// Program words in address order, two characters in the low 16 bits of
// each. False when the text is no valid HEX image.
bool SIM_ReadFirmwareTags(const QStringList &hexLines, SimFirmwareTags &tags);
