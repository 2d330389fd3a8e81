#pragma once
// An instrument's firmware read into a firmware file: the part held in
// circuit, read through its programming executive (erased pages found by
// their CRC and left out), the text made in the layout the update reads and
// every range of it checked against the part once more, then the
// instrument restarted into its application. Nothing in program memory is
// written; a part without an executive is refused unless the read may
// write the executive into executive memory first.
#include "firmware/firmware_info.h"
#include "firmware/firmware_read_part.h"
#include "firmware/update_state.h"

#include <QStringList>

class TUpdateRun;

struct TReadOptions {
  bool withExecutive = false;   // executive memory too
  bool loadExecutive = false;   // a part without one gets it first
  bool allowTestImages = false; // [Flash] AllowTestImages, for that executive
  bool debug = false;
};

struct TREAD_RESULT {
  bool ok = false;
  int32_t code = 0;
  QString message;
  QString deviceVersion; // empty when the instrument did not answer
  QString deviceSerial;  // six digits; empty likewise
  bool executiveLoaded = false;
  TReadTally tally;
  uint64_t transfers = 0; // CBUS transfers the read took
  // The firmware file's text, and what it holds; empty unless the read is
  // whole and checked.
  QStringList lines;
  TFIRMWARE_INFO info;
};

// The job, in busy mode; control: the front end's stop and progress.
TREAD_RESULT FW_ReadFirmware(const TReadOptions &options, TUpdateControl *control = nullptr);
// The same inside another job's run, whose error and stop it takes.
void FW_ReadInstrument(const TReadOptions &options, TUpdateRun &run, TREAD_RESULT &result);
