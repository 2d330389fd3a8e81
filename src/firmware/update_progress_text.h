#pragma once
// What a front end shows of an update's progress span: the bar with the
// phase's name, steps done of all, the rate and the time left, and the
// closing line. The command line and the window's bar say it alike.
#include "firmware/update_state.h"

#include <QString>
#include <cstdint>
#include <optional>

// The phase of an update as the user knows it; empty outside an update.
QString UPD_PhaseName(TUpdPhase phase);
// The stage within the phase as the bar names it (erase, boot area, rows,
// configuration, verify), the phase's name where it has none.
QString UPD_StageName(const TUpdProgress &run);
// "1361 rows (522624 bytes) written, 18 rows read back and verified, 1368
// rows proven by CRC, 41 s"
QString UPD_RunSummary(const TUpdProgress &run, uint64_t elapsedMs);
// "12 s", "3 min 05 s".
QString UPD_DurationText(uint64_t ms);
// "application [#####.....]  456/1352  38.0/s  23 s left"; leftMs, when
// known, stands for the time left the steps would give.
QString UPD_ProgressLine(const QString &phase, int position, int maximum, uint32_t elapsedMs,
                         std::optional<uint64_t> leftMs = std::nullopt);
// In circuit the steps differ a hundredfold: the time left after
// elapsedMs of the span, from the work the estimate counts.
std::optional<uint64_t> UPD_InCircuitLeftMs(const TUpdProgress &run, uint32_t elapsedMs);
// What the bar counts as a span's steps come: the stage's own steps where
// the run tells how many it takes (pages erased, rows written), else the
// span's; and the time left of the whole span.
class TStageCount {
public:
  struct TShown {
    int done = 0;
    int total = 0;
    uint32_t elapsedMs = 0; // in the stage
    std::optional<uint64_t> leftMs;
  };
  void startSpan(uint32_t nowMs);
  TShown next(const TUpdProgress &run, int position, int maximum, uint32_t nowMs);

private:
  uint32_t spanStartMs = 0;
  uint32_t stageStartMs = 0;
  TUpdStage stage = TUpdStage::None;
  int stageBase = 0;
  int lastPosition = 0;
  uint32_t lastStepMs = 0;
};
// "application: 1352 of 1352 done in 35.6 s, 38.0/s"
QString UPD_ProgressSummary(const QString &phase, int maximum, uint32_t elapsedMs);
