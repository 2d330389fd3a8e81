#pragma once
// The codes of a firmware read and of the copy an update keeps before it
// erases, apart from the update's own (update_state.h).
#include <cstdint>

enum TFwReadError : int32_t {
  FW_E_NO_EXECUTIVE = 740, // the part holds no executive that answers
  FW_E_READ = 741,         // a CRC or READP went unanswered
  FW_E_READ_CHECK = 742,   // the file's CRC of a range is not the part's
  FW_E_NO_BACKUP = 744,    // the update's copy is required and was not made
};
