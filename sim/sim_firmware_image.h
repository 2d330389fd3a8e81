#pragma once
// The firmware in the instrument's flash, given as Intel HEX text: the
// version and SID of its identity block, as the running firmware reports
// them. Read on the instrument's side, independent of the tool's reader.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>

struct SimFirmwareTags {
  QString version; // empty when the tag is missing
  QString sid;
};

// Program words in address order, two characters in the low 16 bits of
// each. False when the text is no valid HEX image.
bool SIM_ReadFirmwareTags(const QStringList &hexLines, SimFirmwareTags &tags);
// Data bytes by HEX byte address. False when the text is no valid HEX
// image or holds no data.
bool SIM_ReadHexBytes(const QStringList &hexLines, std::map<uint32_t, uint8_t> &bytes);
// The tags in constant text gathered from program words.
SimFirmwareTags SIM_TagsFromText(const QByteArray &text);
