#include "app/run_bar.h"

#include "firmware/update_progress_text.h"

#include <algorithm>

namespace {
// What the parts of a run take before their own steps tell: about what an
// instrument at its usual pace takes (the boot loader's 1352 rows at some
// 38 a second). Each part's own pace replaces this once its steps come.
constexpr uint64_t expectedBootAreaMs = 4000;
constexpr uint64_t expectedApplicationMs = 36000;
constexpr uint64_t expectedChecksMs = 4000;

uint64_t expectedMs(TUpdPhase phase) {
  switch (phase) {
  case TUpdPhase::Preparing: return 0;
  case TUpdPhase::LiveBootArea:
  case TUpdPhase::InCircuit: return expectedBootAreaMs;
  case TUpdPhase::BootLoader: return expectedApplicationMs;
  case TUpdPhase::Finishing: return expectedChecksMs;
  }
  return 0;
}

// The parts after this one.
uint64_t expectedAfterMs(TUpdPhase phase) {
  uint64_t after = 0;
  for (const TUpdPhase later : {TUpdPhase::LiveBootArea, TUpdPhase::BootLoader, TUpdPhase::Finishing})
    if (later > phase)
      after += expectedMs(later);
  return after;
}
} // namespace

void TRunBar::start(uint32_t nowMs) {
  *this = TRunBar{};
  runStartMs_ = phaseStartMs_ = nowMs;
}

TRunBar::TShown TRunBar::step(const TUpdProgress &run, int spanPosition, int spanMaximum, uint32_t nowMs) {
  if (spanPosition <= 0 || run.phase != phase_) {
    phase_ = run.phase;
    phaseStartMs_ = nowMs;
  }
  inSpan_ = true;
  spanPosition_ = std::clamp(spanPosition, 0, std::max(spanMaximum, 0));
  spanMaximum_ = spanMaximum;
  return shown(run, nowMs);
}

TRunBar::TShown TRunBar::look(const TUpdProgress &run, uint32_t nowMs) { return shown(run, nowMs); }

TRunBar::TShown TRunBar::end() {
  position_ = Maximum;
  return {Maximum, uint64_t(0)};
}

// From the span's own pace once it has one, the in-circuit writer's from
// its work; what the phase is expected to take before.
uint64_t TRunBar::leftInPhaseMs(const TUpdProgress &run, uint32_t nowMs) const {
  const uint32_t phaseMs = nowMs - phaseStartMs_;
  if (const std::optional<uint64_t> inCircuit = UPD_InCircuitLeftMs(run, phaseMs))
    return *inCircuit;
  if (inSpan_ && spanPosition_ > 0 && spanMaximum_ > 0)
    return uint64_t(phaseMs) * uint64_t(spanMaximum_ - spanPosition_) / uint64_t(spanPosition_);
  return expectedMs(run.phase) - std::min<uint64_t>(expectedMs(run.phase), phaseMs);
}

TRunBar::TShown TRunBar::shown(const TUpdProgress &run, uint32_t nowMs) {
  if (run.phase != phase_) {
    phase_ = run.phase;
    phaseStartMs_ = nowMs;
    inSpan_ = false;
  }
  const uint64_t elapsed = nowMs - runStartMs_;
  const uint64_t left = leftInPhaseMs(run, nowMs) + expectedAfterMs(run.phase);
  const uint64_t whole = elapsed + left;
  // Full only when the run has ended.
  const int reached = whole == 0 ? 0 : int(elapsed * uint64_t(Maximum - 1) / whole);
  // A part that takes longer than expected holds the bar; it never falls.
  position_ = std::max(position_, reached);
  return {position_, left};
}
