#include "device/frame_protocol.h"

TDevState &DEV() {
  static TDevState state;
  return state;
}

void DEV_ResetState() { DEV() = TDevState{}; }
