#include "icsp/pic_state.h"

TPicTransferClock PIC_TransferClock() { return {PIC().transfers, PIC().transferMs}; }

double PIC_MsPerTransfer(const TPicTransferClock &from, const TPicTransferClock &to) {
  const uint64_t transfers = to.transfers - from.transfers;
  return transfers > 0 ? (to.ms - from.ms) / double(transfers) : 0;
}
