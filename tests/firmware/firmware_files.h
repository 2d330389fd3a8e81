#pragma once
// Firmware images of any version, as the build's generator writes them.
#include "test_firmware_image.h"

#include <QStringList>

inline QStringList FW_TestImage(const char *version = "G01.05",
                                const char *sid = "0105CA9748000000000040E626CE") {
  QStringList lines;
  for (const std::string &line : TESTFW_HexLines({version, sid}))
    lines << QString::fromStdString(line);
  return lines;
}
