#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"

#include "foundation/tick.h"

namespace {
constexpr uint16_t WR = 0x8000;
constexpr uint16_t WRERR = 0x2000;

// Polls WR until it clears or the time-out passes. The first reading may
// still show the state from before the cycle started, so it is clocked past
// unread and never ends the poll, even on an adapter slower than the
// time-out.
template <typename ReadNvmcon, typename TimedOut>
bool pollWr(ReadNvmcon read, uint32_t timeoutMs, TimedOut timedOut, uint16_t &nvmcon) {
  const uint32_t t0 = SYS_GetTick();
  read(false);
  while (true) {
    nvmcon = read(true);
    if (!(nvmcon & WR))
      return true;
    const uint32_t elapsed = SYS_GetTick() - t0;
    if (elapsed >= timeoutMs) {
      timedOut(elapsed, nvmcon);
      return false;
    }
  }
}
auto timeoutError(TPicError code, const QString &label) {
  return [code, label](uint32_t elapsed, uint16_t nvmcon) {
    PIC_Error(code, QStringLiteral("TIMEOUT %1ms 0x%2 [%3]").arg(elapsed).arg(PIC_Hex(nvmcon, 4), label));
  };
}
} // namespace

bool PIC_NvmStartE(int32_t waitUs, uint32_t timeoutMs, const QString &label) {
  return PIC_NvmCycleE(waitUs, timeoutMs, timeoutError(PIC_TimeoutE, label));
}

bool PIC_NvmCycleE(int32_t waitUs, uint32_t timeoutMs,
                   const std::function<void(uint32_t elapsedMs, uint16_t nvmcon)> &timedOut) {
  PIC_WriteSfr(1, 0x72E, 0x55);
  PIC_WriteSfr(1, 0x72E, 0xAA); // NVMKEY
  PIC_Six(0xA8E729);            // BSET NVMCON, #WR
  PIC_Nop(5);
  PIC_WaitUs(waitUs);
  uint16_t nvmcon = 0;
  const auto read = [](bool sample) {
    PIC_Nop(1);
    const uint16_t n = PIC_ReadNvmcon(sample);
    PIC_ExitResetVector();
    return n;
  };
  if (!pollWr(read, timeoutMs, timedOut, nvmcon))
    return false;
  if (nvmcon & WRERR) {
    PIC_Error(PIC_WriteErrorE, QStringLiteral("ICSP WRITE 0x") + PIC_Hex(nvmcon, 4));
    return false;
  }
  return true;
}

bool PIC_NvmStartH(int32_t waitUs, uint32_t timeoutMs, bool checkWrErr, const QString &label) {
  PIC_Six(0xA8E761); // BSET NVMCON, #WR
  PIC_Nop(4);
  PIC_WaitUs(waitUs);
  uint16_t nvmcon = 0;
  const auto read = [](bool sample) {
    PIC_Six(0x803B00); // MOV NVMCON, W0
    PIC_Six(0x883C20); // MOV W0, VISI
    PIC_Six(0x000000);
    const uint16_t n = PIC_RegOut(sample);
    PIC_Six(0x040200);
    PIC_Six(0x000000);
    return n;
  };
  if (!pollWr(read, timeoutMs, timeoutError(PIC_TimeoutH, label), nvmcon))
    return false;
  if (checkWrErr && (nvmcon & WRERR)) {
    PIC_Error(PIC_WriteErrorH, QStringLiteral("ICSP WRITE 0x") + PIC_Hex(nvmcon, 4));
    return false;
  }
  return true;
}
