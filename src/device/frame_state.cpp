#include "device/frame_protocol.h"

int DEV_LastResult = DEV_NO_REPLY;
int32_t DEV_TimeoutOverride = 0;
bool DEV_FrameLogging = false;

void DEV_ResetState() {
  DEV_LastResult = DEV_NO_REPLY;
  DEV_TimeoutOverride = 0;
  DEV_FrameLogging = false;
}
