#include "firmware/update_firmware.h"

uint64_t UPD_Estimate(uint32_t t0, uint64_t fs, uint64_t es, bool executiveRows, bool recovery) {
  const uint64_t t = t0;
  if (executiveRows)
    return 1920 * t / 9173 * (fs + es) / (563012 + 7856);
  if (recovery)
    return 42 * t / 9750 * fs / 563012;
  return 540 * t / 9173 * fs / 563012;
}
