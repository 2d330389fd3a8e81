#pragma once
// The shell of korvanite-cli: job memo lines to stdout as they are logged
// (the job's own result line only to the log; --quiet and --json: none),
// progress to stderr (on a terminal a bar with the phase, steps done, rate
// and time left, otherwise a line every 10 %; a closing line per span),
// OK pressed as soon as a job offers it, and the command's stop signals
// taken: the first Ctrl-C says what stopping would leave, a second one,
// SIGTERM or SIGHUP ask the job to stop at its next safe point.
#include "core/stop_words.h"
#include "firmware/update_progress_text.h"
#include "foundation/shell.h"

#include <QTextStream>
#include <cstdint>

class TCliShell : public TShell {
public:
  // Installed as the shell, and the stop signals caught, for as long as it
  // lives; terminal: stderr is one, so the bar is drawn in place.
  TCliShell(QTextStream &out, QTextStream &err, bool terminal = stderrIsTerminal());
  ~TCliShell() override;

  void pumpMessages() override;
  void pollStop() override;
  void stopRequested() override;
  void infoBox(const QString &text) override;
  void jobLine(const QString &text) override;
  void jobResult(const QString &text, bool ok) override;
  void busyChanged(TBusyPhase phase) override;
  void progressChanged(int maximum, int position) override;

  static bool stderrIsTerminal();

  // The running update's stop request and progress.
  TUpdateControl update;
  // Whose words the stop texts are in.
  TStopJob job = TStopJob::Update;

private:
  // Lines go above the bar: it is taken off its line, the text written,
  // and drawn again below while the span goes on.
  void writeAboveBar(QTextStream &stream, const QString &text);
  void takeBarOff();
  // What answers a stop signal (cli_output.h: CLI_NoticeStream).
  void notice(const QString &text);
  // The bar's last text, in place on its line.
  void drawBar();
  TStopWhere stopWhere() const;

  QTextStream &out;
  QTextStream &err;
  bool terminal;
  bool barShown = false;
  QString barText;
  bool summaryShown = false;
  int lastTenth = -1;
  int interruptsSeen = 0;
  int endsSeen = 0;
  uint32_t spanStart = 0;
  TStageCount stages;
};
