#include "firmware/update_progress_text.h"

#include <algorithm>

namespace {
constexpr int barWidth = 30;

QString rateText(int steps, uint32_t elapsedMs) {
  if (elapsedMs == 0)
    return QStringLiteral("-/s");
  return QStringLiteral("%1/s").arg(double(steps) * 1000.0 / double(elapsedMs), 0, 'f', 1);
}

QString withPhase(const QString &phase, const QString &text) {
  return phase.isEmpty() ? text : phase + u' ' + text;
}
} // namespace

QString UPD_PhaseName(TUpdPhase phase) {
  switch (phase) {
  case TUpdPhase::Preparing: return {};
  case TUpdPhase::LiveBootArea: return QStringLiteral("boot area");
  case TUpdPhase::InCircuit: return QStringLiteral("in circuit");
  case TUpdPhase::BootLoader: return QStringLiteral("application");
  case TUpdPhase::Finishing: return QStringLiteral("verify");
  }
  return {};
}

QString UPD_StageName(const TUpdProgress &run) {
  if (run.phase == TUpdPhase::Preparing || run.phase == TUpdPhase::Finishing)
    return UPD_PhaseName(run.phase);
  switch (run.stage) {
  case TUpdStage::None: break;
  case TUpdStage::Erase: return QStringLiteral("erase");
  case TUpdStage::BootArea: return QStringLiteral("boot area");
  case TUpdStage::Rows: return QStringLiteral("rows");
  case TUpdStage::Configuration: return QStringLiteral("configuration");
  case TUpdStage::Verify: return QStringLiteral("verify");
  }
  return UPD_PhaseName(run.phase);
}

QString UPD_RunSummary(const TUpdProgress &run, uint64_t elapsedMs) {
  return QStringLiteral(
             "%1 rows (%2 bytes) written, %3 rows read back and verified, %4 rows proven by CRC, %5")
      .arg(run.rowsWritten)
      .arg(run.bytesWritten)
      .arg(run.rowsVerified)
      .arg(run.rowsProven)
      .arg(UPD_DurationText(elapsedMs));
}

QString UPD_DurationText(uint64_t ms) {
  const uint64_t s = (ms + 500) / 1000;
  if (s < 60)
    return QStringLiteral("%1 s").arg(s);
  return QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString UPD_ProgressLine(const QString &phase, int position, int maximum, uint32_t elapsedMs,
                         std::optional<uint64_t> leftMs) {
  const int percent = maximum > 0 ? int(int64_t(position) * 100 / maximum) : 100;
  const int filled = percent * barWidth / 100;
  QString line = QStringLiteral("[") + QString(filled, QLatin1Char('#')) +
                 QString(barWidth - filled, QLatin1Char('.')) +
                 QStringLiteral("] %1%  %2/%3").arg(percent, 3).arg(position).arg(maximum);
  if (position > 0 && !leftMs)
    leftMs = uint64_t(elapsedMs) * uint64_t(maximum - position) / uint64_t(position);
  if (position > 0)
    line += QStringLiteral("  ") + rateText(position, elapsedMs);
  if (leftMs)
    line += QStringLiteral("  ") + UPD_DurationText(*leftMs) + QStringLiteral(" left");
  return withPhase(phase, line);
}

std::optional<uint64_t> UPD_InCircuitLeftMs(const TUpdProgress &run, uint32_t elapsedMs) {
  if (run.phase != TUpdPhase::InCircuit || run.workTotal == 0)
    return std::nullopt;
  const double left = double(run.workTotal - std::min(run.workDone, run.workTotal));
  if (run.workDone == 0)
    return uint64_t(left * run.msPerTransfer);
  return uint64_t(double(elapsedMs) * left / double(run.workDone));
}

void TStageCount::startSpan(uint32_t nowMs) {
  *this = TStageCount{};
  spanStartMs = stageStartMs = lastStepMs = nowMs;
}

TStageCount::TShown TStageCount::next(const TUpdProgress &run, int position, int maximum, uint32_t nowMs) {
  // A stage begins where the last step of the one before ended.
  if (run.stage != stage) {
    stage = run.stage;
    stageBase = lastPosition;
    stageStartMs = lastStepMs;
  }
  lastPosition = position;
  lastStepMs = nowMs;
  const uint32_t spanMs = nowMs - spanStartMs;
  TShown shown{position, maximum, spanMs, UPD_InCircuitLeftMs(run, spanMs)};
  if (!shown.leftMs && position > 0)
    shown.leftMs = uint64_t(spanMs) * uint64_t(std::max(maximum - position, 0)) / uint64_t(position);
  if (run.stageSteps > 0) {
    shown.done = position - stageBase;
    // The boot loader decides how many pages it erases.
    shown.total = std::max(run.stageSteps, shown.done);
    shown.elapsedMs = nowMs - stageStartMs;
  }
  return shown;
}

QString UPD_ProgressSummary(const QString &phase, int maximum, uint32_t elapsedMs) {
  const QString text = QStringLiteral("%1 of %1 done in %2 s, %3")
                           .arg(maximum)
                           .arg(double(elapsedMs) / 1000.0, 0, 'f', 1)
                           .arg(rateText(maximum, elapsedMs));
  return phase.isEmpty() ? text : phase + QStringLiteral(": ") + text;
}
