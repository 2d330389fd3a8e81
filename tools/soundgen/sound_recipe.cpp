#include "sound_recipe.h"

#include <QRegularExpression>
#include <array>
#include <utility>

namespace {
const std::array<std::pair<const char *, TWaveKind>, 6> waveNames{{
    {"sine", TWaveKind::Sine},
    {"square", TWaveKind::Square},
    {"saw", TWaveKind::Saw},
    {"tri", TWaveKind::Triangle},
    {"noise", TWaveKind::Noise},
    {"gap", TWaveKind::Gap},
}};

// Audible and below the Nyquist limit of 22050 Hz sampling.
constexpr double maxHz = 10000;
constexpr int maxSegmentMs = 1000;

bool parseSegment(const QString &text, TSoundSegment &segment, QString &error) {
  const QStringList fields = text.simplified().split(' ');
  if (fields.size() != 4) {
    error = QStringLiteral("segment needs wave, start Hz, end Hz, ms: \"%1\"").arg(text.trimmed());
    return false;
  }
  bool known = false;
  for (const auto &[name, kind] : waveNames) {
    if (fields[0] == QLatin1String(name)) {
      segment.wave = kind;
      known = true;
    }
  }
  if (!known) {
    error = QStringLiteral("unknown wave \"%1\"").arg(fields[0]);
    return false;
  }
  bool ok0 = false, ok1 = false, ok2 = false;
  segment.startHz = fields[1].toDouble(&ok0);
  segment.endHz = fields[2].toDouble(&ok1);
  segment.ms = fields[3].toInt(&ok2);
  const auto inRange = [](double hz) { return hz >= 0 && hz <= maxHz; };
  if (!ok0 || !ok1 || !ok2 || !inRange(segment.startHz) || !inRange(segment.endHz) || segment.ms <= 0 ||
      segment.ms > maxSegmentMs) {
    error = QStringLiteral("bad numbers in \"%1\"").arg(text.trimmed());
    return false;
  }
  return true;
}
} // namespace

int TSoundRecipe::totalMs() const {
  int total = 0;
  for (const TSoundSegment &segment : segments)
    total += segment.ms;
  return total;
}

bool SGEN_ParseRecipe(const QString &line, TSoundRecipe &recipe, QString &error) {
  const QString text = line.trimmed();
  const qsizetype blank = text.indexOf(QRegularExpression(QStringLiteral("\\s")));
  if (blank <= 0) {
    error = QStringLiteral("no segments after the name");
    return false;
  }
  recipe = TSoundRecipe{text.left(blank), {}};
  for (const QString &part : text.mid(blank).split('|')) {
    TSoundSegment segment;
    if (!parseSegment(part, segment, error))
      return false;
    recipe.segments.push_back(segment);
  }
  return true;
}
