#pragma once
// What a firmware text holds as result lines, for hex --info and read.
#include "firmware/firmware_info.h"

#include <QStringList>

// version=, sid=, built=, rows=, ranges=, boot_area=, reset_vector=,
// config=, executive_rows=, crcs=.
QStringList CLI_FirmwareInfoLines(const TFIRMWARE_INFO &info);
// "0x000000-0x0003FE:0x1D0F ..." for ranges and the CRC each should give.
QString CLI_CrcsText(const std::vector<TCrcRange> &ranges);
