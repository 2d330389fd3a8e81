#include "icsp/pic_state.h"

#include "icsp/pic_wire.h"
#include <algorithm>

#include "foundation/log.h"
#include "foundation/tick.h"
#include "seriallink/pin_port.h"

#include <chrono>
#include <utility>

namespace {
QChar pinChar(uint8_t b, uint8_t level, uint8_t direction) {
  if (b & direction)
    return (b & level) ? QLatin1Char('H') : QLatin1Char('L');
  return (b & level) ? QLatin1Char('1') : QLatin1Char('0');
}

void logPins(const char *what, uint8_t b) {
  const TCTRL_BITS &c = PIC().ctrlBits;
  LOG_Write(QLatin1String(what) + QLatin1Char(' ') + pinChar(b, c.bitPGC, c.bitQPGC) +
            pinChar(b, c.bitPGD, c.bitQPGD));
}

// A call that waits for the port, on the transfer clock.
template <typename Call> bool timed(Call call) {
  const auto t0 = std::chrono::steady_clock::now();
  const bool ok = call();
  PIC().transferMs +=
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return ok;
}

void adapterFailed(const char *what) {
  TPicCfg &pic = PIC();
  pic.adapterFailed = true;
  pic.heldEdge = false;
  PIC_Error(PIC_AdapterFailed, QStringLiteral("ADAPTER FAILED [%1]").arg(QLatin1String(what)));
}

bool fallingEdge(uint8_t before, uint8_t after) {
  const uint8_t pgc = PIC().ctrlBits.bitPGC;
  return (before & pgc) && !(after & pgc);
}

// A write that only sets the next data bit, lets go of PGD or moves the LED
// may share the pin write that lowered the clock: the part latches on the
// rising edge, so data may change on the falling one. Taking PGD back from
// the part is never merged, so the two never drive it at once.
bool ridesOnHeldEdge(uint8_t held, uint8_t next) {
  const TCTRL_BITS &c = PIC().ctrlBits;
  const auto free = uint8_t(c.bitPGD | c.bitQPGD | c.bitLED | c.bitQLED);
  const bool takesPgd = (next & c.bitQPGD) && !(held & c.bitQPGD);
  return !(next & c.bitPGC) && ((held ^ next) & ~free) == 0 && !takesPgd;
}

void releaseHeldEdge() {
  TPicCfg &pic = PIC();
  if (!pic.heldEdge)
    return;
  pic.heldEdge = false;
  if (pic.serObj) {
    ++pic.transfers;
    pic.serObj->pinWrite(pic.cBus);
  }
}
} // namespace

uint8_t PIC_Image() {
  const TPicCfg &pic = PIC();
  return pic.serObj && !pic.heldEdge ? pic.serObj->pinImage() : pic.cBus;
}

void PIC_WriteCBus(uint8_t b) {
  TPicCfg &pic = PIC();
  if (pic.adapterFailed)
    return;
  const uint8_t before = PIC_Image();
  if (b == before)
    return;
  if (pic.logLevel & PIC_LOG_PINS)
    logPins("WR", b);
  if (pic.heldEdge && ridesOnHeldEdge(pic.cBus, b)) {
    pic.cBus = b;
    return;
  }
  releaseHeldEdge();
  pic.cBus = b;
  pic.heldEdge = fallingEdge(before, b);
  if (!pic.heldEdge && pic.serObj) {
    ++pic.transfers;
    pic.serObj->pinWrite(b);
  }
}

uint8_t PIC_ReadCBus() {
  TPicCfg &pic = PIC();
  uint8_t levels = 0;
  if (!pic.adapterFailed) {
    releaseHeldEdge();
    ++pic.transfers;
    if (!pic.serObj || !timed([&] { return pic.serObj->pinRead(levels); }))
      adapterFailed("pin read");
  }
  const auto b = uint8_t((PIC_Image() & 0xF0) | (levels & 0x0F));
  if (pic.logLevel & PIC_LOG_PINS)
    logPins("RD", b);
  return b;
}

bool PIC_Flush() {
  TPicCfg &pic = PIC();
  if (pic.adapterFailed)
    return false;
  releaseHeldEdge();
  if (!pic.serObj || !timed([&] { return pic.serObj->pinFlush(); }))
    adapterFailed("pin write");
  return !pic.adapterFailed;
}

void PIC_WaitMs(uint32_t ms) {
  if (!PIC_Flush())
    return;
  SYS_WaitMs(ms);
  PIC().waitedMs += ms;
}

void PIC_WaitUs(int32_t us) {
  if (!PIC_Flush())
    return;
  SYS_WaitUs(us);
  PIC().waitedMs += uint64_t(std::max(us, 0) / 1000);
}

void PIC_DriveCtrlBits(bool on) {
  const TCTRL_BITS &c = PIC().ctrlBits;
  const uint8_t b = PIC_Image();
  PIC_WriteCBus(on ? uint8_t((b & ~c.clrBits) | c.setBits) : uint8_t((b & ~c.setBits) | c.clrBits));
}

namespace {
struct TShiftCount {
  int bits;
  bool release;
  bool read;
  bool sample; // a read whose bits are wanted
};

TShiftCount shiftCount(int32_t count) {
  const uint32_t magnitude = count < 0 ? uint32_t(-int64_t(count)) : uint32_t(count);
  return {int(magnitude & 0xFF), (magnitude & 0x100) != 0, count < 0, !(magnitude & PIC_SHIFT_UNSAMPLED)};
}

void logShift(uint32_t value, const TShiftCount &n) {
  if (PIC().logLevel & PIC_LOG_PINS)
    LOG_Write(QStringLiteral("_lsb(%1,%2,%3)")
                  .arg(PIC_Hex(value, 8))
                  .arg(n.bits)
                  .arg(n.read ? QStringLiteral("True") : QStringLiteral("False")));
}

uint8_t withPgd(uint8_t b, bool high) {
  const TCTRL_BITS &c = PIC().ctrlBits;
  return high ? uint8_t(b | c.bitPGD) : uint8_t(b & c.nitPGD);
}

// The level right after the clock's rising edge, where the part presents
// its bit.
void samplePgd() {
  TPicCfg &pic = PIC();
  if (pic.adapterFailed)
    return;
  releaseHeldEdge();
  if (pic.serObj) {
    ++pic.transfers;
    pic.serObj->pinSample();
  }
}

uint16_t decodeWord(const TPicCfg::TPendingWord &word, const QByteArray &samples, qsizetype &at) {
  const TPicCfg &pic = PIC();
  uint32_t result = 0;
  for (int i = 0; i < word.bits; ++i, ++at) {
    const uint8_t levels = at < samples.size() ? uint8_t(samples[at]) : 0;
    if (pic.logLevel & PIC_LOG_PINS)
      logPins("RD", uint8_t((PIC_Image() & 0xF0) | (levels & 0x0F)));
    if (levels & pic.ctrlBits.bitPGD)
      result |= word.msbFirst ? 1u << (word.bits - 1 - i) : 1u << i;
  }
  return uint16_t(result);
}

// The falling clock edge stays held for the next data bit: the samples
// were taken before it.
std::vector<uint16_t> collectWords() {
  TPicCfg &pic = PIC();
  const std::vector<TPicCfg::TPendingWord> words = std::exchange(pic.pendingWords, {});
  QByteArray samples;
  if (!words.empty() && !pic.adapterFailed) {
    if (pic.serObj && timed([&] { return pic.serObj->pinFlush(); }))
      samples = pic.serObj->pinTakeSamples();
    else
      adapterFailed("pin read");
  }
  std::vector<uint16_t> values;
  qsizetype at = 0;
  for (const TPicCfg::TPendingWord &word : words)
    values.push_back(decodeWord(word, samples, at));
  return values;
}

// Samples left over from a failed transfer belong to no word.
void beginWord() {
  TPicCfg &pic = PIC();
  if (pic.pendingWords.empty() && pic.serObj && !pic.adapterFailed)
    pic.serObj->pinTakeSamples();
}

uint16_t endWord(int bits, bool msbFirst) {
  TPicCfg &pic = PIC();
  pic.pendingWords.push_back({bits, msbFirst});
  if (pic.deferReads)
    return 0;
  return collectWords().back();
}
} // namespace

void PIC_DeferReads() { PIC().deferReads = true; }

std::vector<uint16_t> PIC_DeferredWords() {
  PIC().deferReads = false;
  return collectWords();
}

// Two pin writes per bit: clock high (the part latches PGD or presents its
// bit), then clock low together with the next data bit.
uint16_t PIC_ShiftLsb(uint32_t value, int32_t count) {
  const TCTRL_BITS &c = PIC().ctrlBits;
  const TShiftCount n = shiftCount(count);
  logShift(value, n);
  uint8_t b = PIC_Image();
  if (n.read)
    b &= c.nitQPGD;
  else
    b = withPgd(uint8_t(b | c.bitQPGD), value & 1);
  PIC_WriteCBus(b);
  const bool sampled = n.read && n.sample && n.bits > 0;
  if (sampled)
    beginWord();
  for (int i = 0; i < n.bits; ++i) {
    value >>= 1;
    if (i == 0 && c.bitLED)
      b |= c.bitQLED | c.bitLED; // one blink per transfer, on the first bit
    PIC_WriteCBus(uint8_t(b | c.bitPGC));
    if (sampled)
      samplePgd();
    if (!n.read)
      b = withPgd(b, value & 1);
    if (n.release && i == n.bits - 1)
      b &= c.nitQPGD & c.nitPGD;
    b &= c.nitLED;
    PIC_WriteCBus(b);
  }
  return sampled ? endWord(n.bits, false) : 0;
}

uint16_t PIC_ShiftMsb(uint32_t value, int32_t count) {
  const TCTRL_BITS &c = PIC().ctrlBits;
  const TShiftCount n = shiftCount(count);
  if (n.bits < 32)
    value <<= 32 - n.bits;
  logShift(value, n);
  uint8_t b = PIC_Image();
  if (n.read)
    b &= c.nitQPGD;
  PIC_WriteCBus(b);
  const bool sampled = n.read && n.sample && n.bits > 0;
  if (sampled)
    beginWord();
  for (int i = 0; i < n.bits; ++i) {
    if (!n.read) {
      b = withPgd(b, value & 0x80000000u);
      PIC_WriteCBus(b);
    }
    value <<= 1;
    b |= c.bitPGC;
    PIC_WriteCBus(b);
    if (n.release && i == n.bits - 1)
      b &= c.nitQPGD & c.nitPGD;
    if (sampled)
      samplePgd();
    b &= c.nitPGC;
    PIC_WriteCBus(b);
  }
  return sampled ? endWord(n.bits, true) : 0;
}
