#include "foundation/comments.h"

#include "foundation/strings.h"

#include <optional>

namespace {
const QString LINE_COMMENT = QStringLiteral("//");
const QString BLOCK_OPEN = QStringLiteral("/*");
const QString BLOCK_CLOSE = QStringLiteral("*/");

// The rest of a line after the end of a block comment begun on an earlier
// line; nothing when the block goes on past this line.
std::optional<QString> afterBlockEnd(const QString &line) {
  const qsizetype close = line.indexOf(BLOCK_CLOSE);
  if (close < 0)
    return std::nullopt;
  return STR_TrimLeft(line.mid(close + BLOCK_CLOSE.size()));
}

// Removes the comments that begin on this line; tells whether a block
// comment stays open at its end.
bool stripLineComments(QString &line) {
  const qsizetype lineComment = line.indexOf(LINE_COMMENT);
  if (lineComment >= 0)
    line = STR_TrimRight(line.left(lineComment));
  for (qsizetype open = line.indexOf(BLOCK_OPEN); open >= 0; open = line.indexOf(BLOCK_OPEN)) {
    const qsizetype close = line.indexOf(BLOCK_CLOSE, open + BLOCK_OPEN.size());
    if (close < 0) {
      line = STR_TrimRight(line.left(open));
      return true;
    }
    line = STR_TrimLeft(STR_TrimRight(line.left(open) + line.mid(close + BLOCK_CLOSE.size())));
  }
  return false;
}
} // namespace

void TXT_StripComments(QStringList &lines) {
  bool inBlock = false;
  QStringList kept;
  kept.reserve(lines.size());
  for (const QString &original : lines) {
    QString line;
    if (inBlock) {
      const std::optional<QString> rest = afterBlockEnd(original);
      inBlock = !rest.has_value();
      line = rest.value_or(QString());
    } else {
      line = original;
      inBlock = stripLineComments(line);
      if (line == original) {
        kept.append(line);
        continue;
      }
    }
    if (!line.isEmpty())
      kept.append(line);
  }
  lines = kept;
}
