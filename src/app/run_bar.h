#pragma once
// One bar for a whole update. Its spans (the in-circuit writer's, the boot
// loader's) and the checks after them each take their share of the run by
// the time they take, so the percent counts the run and never falls when
// a new span starts, and the time left counts to the run's end.
#include "firmware/update_state.h"

#include <cstdint>
#include <optional>

class TRunBar {
public:
  static constexpr int Maximum = 1000;
  struct TShown {
    int position = 0; // of Maximum
    std::optional<uint64_t> leftMs;
  };
  void start(uint32_t nowMs);
  // A step of the outermost span (position 0 begins one), or a look
  // between steps with the span's last position.
  TShown step(const TUpdProgress &run, int spanPosition, int spanMaximum, uint32_t nowMs);
  // Between spans: time goes on, the span does not.
  TShown look(const TUpdProgress &run, uint32_t nowMs);
  // The run ended: the bar is full.
  TShown end();

private:
  uint64_t leftInPhaseMs(const TUpdProgress &run, uint32_t nowMs) const;
  TShown shown(const TUpdProgress &run, uint32_t nowMs);

  uint32_t runStartMs_ = 0;
  uint32_t phaseStartMs_ = 0;
  TUpdPhase phase_ = TUpdPhase::Preparing;
  bool inSpan_ = false; // a span of this phase runs
  int spanPosition_ = 0;
  int spanMaximum_ = 0;
  int position_ = 0;
};
