#include "pic24/pic24_target.h"

#include <algorithm>

namespace {
constexpr uint8_t RES = 0x1, PGC = 0x2, PGD = 0x4;
constexpr uint32_t ICSP_KEY = 0x4D434851;
constexpr uint32_t EICSP_KEY = 0x4D434850;
} // namespace

Pic24Target::Pic24Target(const Pic24Part &p)
    : chip(p), space(chip), nvm(chip, space, faultSwitches, problems), core(chip, space, nvm, problems),
      exec(chip, space, nvm, faultSwitches) {}

void Pic24Target::drive(uint8_t outputs, uint8_t levels) {
  if (faultSwitches.silent)
    return;
  const uint8_t driven = outputs & levels;
  const bool wasReset = state == Mode::Reset;
  const bool reset = driven & RES;
  const int oldPgc = (hostOutputs & hostLevels & PGC) ? 1 : 0;
  const int pgc = (driven & PGC) ? 1 : 0;
  hostOutputs = outputs;
  hostLevels = levels;
  if (state == Mode::Eicsp && phase == Phase::Hung) {
    // A hung executive never signals its answer: it holds PGD high (busy)
    // whenever the host lets go of it.
    drivingPgd = !(outputs & PGD);
    pgdOut = 1;
  }
  if (reset && !wasReset) {
    enterReset();
    return;
  }
  if (!reset && wasReset) {
    leaveReset();
    return;
  }
  if (outputs == 0) {
    // Pins handed back: whatever programming mode ran is over.
    release();
    state = Mode::Run;
    return;
  }
  if (pgc && !oldPgc)
    risingEdge((driven & PGD) ? 1 : 0);
  else if (!pgc && oldPgc)
    fallingEdge();
}

uint8_t Pic24Target::sense() const { return (drivingPgd && pgdOut) || executiveBusy() ? PGD : 0; }

uint8_t Pic24Target::drivenByTarget() const { return drivingPgd || executiveBusy() ? PGD : 0; }

void Pic24Target::enterReset() {
  state = Mode::Reset;
  release();
  shift = 0;
}

void Pic24Target::leaveReset() {
  if (shift == ICSP_KEY) {
    state = Mode::Icsp;
    core.reset();
    ++entries;
    // The first SIX after entry takes five extra clocks.
    phase = Phase::Skip;
    target = 5;
  } else if (shift == EICSP_KEY && exec.installed() && !faultSwitches.executiveSilent) {
    state = Mode::Eicsp;
    phase = Phase::Receive;
    target = 16;
    packet.clear();
  } else {
    state = Mode::Run;
  }
  bits = 0;
  shift = 0;
}

void Pic24Target::risingEdge(int pgd) {
  if (drivingPgd && (hostOutputs & PGD))
    problems.fail("PGD driven by host and part at once");
  if (state == Mode::Reset)
    shift = shift << 1 | uint32_t(pgd);
  else if (state == Mode::Icsp)
    icspBit(pgd);
  else if (state == Mode::Eicsp)
    eicspBit(pgd);
}

void Pic24Target::fallingEdge() {
  if (releaseOnFall) {
    releaseOnFall = false;
    release();
  }
}

void Pic24Target::present(int bit) {
  drivingPgd = true;
  pgdOut = bit;
}

void Pic24Target::icspBit(int pgd) {
  switch (phase) {
  case Phase::Skip:
    if (++bits == target) {
      phase = Phase::Control;
      bits = 0;
      shift = 0;
    }
    return;
  case Phase::Control:
    shift |= uint32_t(pgd) << bits;
    if (++bits < 4)
      return;
    bits = 0;
    if (shift == 0) {
      phase = Phase::Six;
    } else if (shift == 1) {
      phase = Phase::RegOutIdle;
    } else {
      problems.fail("unknown ICSP control code " + std::to_string(shift));
      phase = Phase::Control;
    }
    shift = 0;
    return;
  case Phase::Six:
    shift |= uint32_t(pgd) << bits;
    if (++bits < 24)
      return;
    ++sixes;
    core.execute(shift);
    phase = Phase::Control;
    bits = 0;
    shift = 0;
    return;
  case Phase::RegOutIdle:
    if (++bits == 8) {
      phase = Phase::RegOutData;
      bits = 0;
      shift = core.regOut();
    }
    return;
  case Phase::RegOutData:
    present(int(shift >> bits & 1));
    if (++bits == 16) {
      releaseOnFall = true;
      phase = Phase::Control;
      bits = 0;
      shift = 0;
    }
    return;
  default: return;
  }
}

void Pic24Target::eicspBit(int pgd) {
  if (phase == Phase::Hung)
    return;
  if (phase == Phase::Respond) {
    const size_t word = size_t(bits / 16);
    present(response[word] >> (15 - bits % 16) & 1);
    if (++bits == int(response.size()) * 16) {
      releaseOnFall = true;
      phase = Phase::Receive;
      bits = 0;
      packet.clear();
    }
    return;
  }
  shift = shift << 1 | uint32_t(pgd);
  if (++bits < 16)
    return;
  packet.push_back(uint16_t(shift));
  bits = 0;
  shift = 0;
  const size_t length = packet[0] & 0xFFF;
  if (packet.size() < std::max<size_t>(length, 1))
    return;
  ++commands;
  if (faultSwitches.writeHangs) {
    phase = Phase::Hung;
    return;
  }
  response = exec.process(packet);
  packet.clear();
  phase = Phase::Respond;
}
