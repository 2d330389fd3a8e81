#include "dataset/import_report.h"

namespace {
constexpr int verbWidth = 9;

QString verb(const TDS_ROW_PLAN &p) {
  switch (p.action) {
  case TDS_RowAction::Skip: return QStringLiteral("skipped");
  case TDS_RowAction::Refuse: return QStringLiteral("refused");
  case TDS_RowAction::Write: break;
  }
  switch (p.outcome) {
  case TDS_RowOutcome::HeldBack: return QStringLiteral("held back");
  case TDS_RowOutcome::Differs:
  case TDS_RowOutcome::Unread: return QStringLiteral("failed");
  case TDS_RowOutcome::Pending:
  case TDS_RowOutcome::Written: break;
  }
  return p.before == p.value ? QStringLiteral("unchanged") : QStringLiteral("changed");
}
} // namespace

QString DS_RowLine(const TDS_ROW_PLAN &p) {
  QString line = verb(p).leftJustified(verbWidth) + QStringLiteral(" line ") + QString::number(p.line);
  if (p.code != 0)
    line += QStringLiteral(", PRM %1 \"%2\"").arg(p.code).arg(p.name);
  switch (p.action) {
  case TDS_RowAction::Skip: return line + QStringLiteral(": ") + p.why;
  case TDS_RowAction::Refuse: return line + QStringLiteral(", value \"%1\": ").arg(p.found) + p.why;
  case TDS_RowAction::Write: break;
  }
  line += p.before == p.value ? QStringLiteral(": %1").arg(p.value)
                              : QStringLiteral(": %1 -> %2").arg(p.before).arg(p.value);
  return p.why.isEmpty() ? line : line + QStringLiteral("; ") + p.why;
}
