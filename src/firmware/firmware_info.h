#pragma once
// What a firmware text holds, without an instrument: its identity block,
// the rows with data and their ranges, the boot area, where the reset
// vector jumps, the configuration bytes and executive rows; and whether an
// update would take it: the update's own plan is made of it, and its
// refusal is the update's code and message.
#include "firmware/image_crc_ranges.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

struct TFIRMWARE_INFO {
  int32_t readerCode = 0; // the HEX reader's; nothing else is known then
  QString readerMessage;
  QString version;
  QString sid;
  QDateTime built; // from the SID; invalid when it holds no date
  // Program memory rows with data, and their runs of consecutive rows.
  int rows = 0;
  std::vector<TCrcRange> ranges; // expected: the CRC the file gives the run
  int bootRows = 0;              // of the boot area's rows
  int bootRowsTotal = 0;
  bool resetVectorIsGoto = false;
  uint32_t resetTarget = 0;
  QByteArray configBytes; // those the file holds, from the first register on
  int executiveRows = 0;
  // The update's verdict: 0 when it would write the file.
  int32_t updateCode = 0;
  QString updateMessage;
  std::vector<TCrcRange> updateCrcs; // the ranges an update compares
};

// The layout alone; updateCode and the rest stay unset.
TFIRMWARE_INFO FW_DescribeFirmware(const QStringList &lines);
// The update's verdict into info: its plan made of the text as a run
// makes it for the instrument's part, with the [Flash] settings.
void FW_AskTheUpdate(const QStringList &lines, TFIRMWARE_INFO &info);
