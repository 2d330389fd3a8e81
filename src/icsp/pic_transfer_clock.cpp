#include "icsp/pic_state.h"

#include "foundation/tick.h"

#include <algorithm>

TPicTransferClock PIC_TransferClock() {
  return {PIC().transfers, PIC().transferMs, SYS_GetTick(), PIC().waitedMs};
}

double PIC_MsPerTransfer(const TPicTransferClock &from, const TPicTransferClock &to) {
  const uint64_t transfers = to.transfers - from.transfers;
  return transfers > 0 ? (to.ms - from.ms) / double(transfers) : 0;
}

double PIC_MsPerTransferOnTheClock(const TPicTransferClock &from, const TPicTransferClock &to) {
  const uint64_t transfers = to.transfers - from.transfers;
  if (transfers == 0)
    return 0;
  const double elapsed = double(uint32_t(to.tick - from.tick));
  const double waited = double(to.waitedMs - from.waitedMs);
  return std::max(PIC_MsPerTransfer(from, to), std::max(0.0, elapsed - waited) / double(transfers));
}
