// The bar on a terminal: memo lines and warnings go above it, and what the
// screen keeps once a span has ended is its lines and its closing summary,
// no half-drawn bar.
#include "cli/cli_shell.h"
#include "firmware/update_state.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
// The lines a terminal shows for what was written: a carriage return goes
// back to the line's start, ESC [K clears to its end.
QStringList screen(const QString &written) {
  QStringList lines{QString()};
  qsizetype column = 0;
  for (qsizetype i = 0; i < written.size(); ++i) {
    const QChar c = written[i];
    if (c == '\n') {
      lines.append(QString());
      column = 0;
    } else if (c == '\r') {
      column = 0;
    } else if (written.mid(i, 3) == QLatin1String("\x1b[K")) {
      lines.last().truncate(column);
      i += 2;
    } else {
      QString &line = lines.last();
      if (column < line.size())
        line[column] = c;
      else
        line.append(c);
      ++column;
    }
  }
  if (lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

class CliShellBar : public ::testing::Test {
protected:
  QString written;
  QTextStream terminal{&written};
};

TEST_F(CliShellBar, MemoLinesGoAboveTheBarAndTheSpanLeavesItsSummary) {
  {
    TCliShell shell(terminal, terminal, true);
    shell.progressChanged(4, 0);
    shell.progressChanged(4, 1);
    shell.jobLine(QStringLiteral("MODE=<PRIME>"));
    EXPECT_TRUE(screen(written).last().contains(QLatin1String("1/4"))) << qPrintable(written);
    shell.progressChanged(4, 2);
    shell.infoBox(QStringLiteral("a box"));
    shell.progressChanged(4, 4);
    shell.jobLine(QStringLiteral("result:OK"));
  }
  const QStringList shown = screen(written);
  ASSERT_EQ(shown.size(), 4) << qPrintable(shown.join('|'));
  EXPECT_EQ(shown[0], QLatin1String("MODE=<PRIME>"));
  EXPECT_EQ(shown[1], QLatin1String("a box"));
  EXPECT_TRUE(shown[2].contains(QLatin1String("4 of 4 done"))) << qPrintable(shown[2]);
  EXPECT_EQ(shown[3], QLatin1String("result:OK"));
}

TEST_F(CliShellBar, NoBarAfterAStopIsAsked) {
  {
    TCliShell shell(terminal, terminal, true);
    shell.progressChanged(4, 0);
    shell.progressChanged(4, 1);
    shell.update.stopAsked = true;
    shell.jobLine(QStringLiteral("stopping"));
    shell.progressChanged(4, 2);
  }
  EXPECT_EQ(screen(written), QStringList{QStringLiteral("stopping")}) << qPrintable(written);
}
} // namespace
