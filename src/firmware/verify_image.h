#pragma once
// The instrument against the image, without writing: identity and running
// version over the link; where the pins reach the part, the programming
// executive's CRC over every row the image covers and the configuration
// bytes, and on a difference the CRCs of ever smaller ranges down to the
// rows that differ. The instrument is held in circuit only for the CRCs
// and restarted into its application after.
#include "firmware/update_plan.h"
#include "firmware/update_state.h"

#include <vector>

struct TVERIFY_RESULT {
  bool ok = false;
  int32_t code = 0;
  QString message;
  TUpdVerified verified = TUpdVerified::None; // what the compare reached, equal or not
  QString deviceVersion;                      // empty when the instrument did not answer
  QString deviceSerial;
  QString imageVersion;
  std::vector<uint32_t> differingRows; // row numbers, rising
  QString configDifference;            // the first configuration byte that differs
};

// versionEnough: an instrument whose part cannot be reached succeeds when
// it runs the image's version (verified=version); otherwise that is a
// failure of its own (732). control: the front end's stop and progress.
TVERIFY_RESULT FW_VerifyImage(const TUpdateOptions &options, bool versionEnough,
                              TUpdateControl *control = nullptr);
// "0x0012 (0x002400)": a row by number and first program address.
QString FW_RowText(uint32_t row, uint32_t rowAdr);
