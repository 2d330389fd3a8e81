#pragma once
// The one way the core reaches the user. The main window implements it; a
// headless shell serves tests and the command line. Nothing below the front
// ends includes a widget.
#include <QString>

class TShell {
public:
  virtual ~TShell() = default;
  // Process pending window messages (timers, clicks) inside a wait.
  virtual void pumpMessages();
  // Modal message boxes; headless: an error box goes to the log, an
  // information box to stdout.
  virtual void errorBox(const QString &text);
  virtual void infoBox(const QString &text);
  // A file of one type (display name and mask) chosen below folder; false
  // when none was chosen. Headless: none.
  virtual bool selectFile(const QString &folder, const QString &typeName, const QString &mask,
                          QString &chosen);
  // One line of the job memo shown in busy mode.
  virtual void jobLine(const QString &text);
  // The job's result line, shown as success or failure; by default a line.
  virtual void jobResult(const QString &text, bool ok);
  // A success that did not prove in full what it wrote; by default a line.
  virtual void jobUnproven(const QString &text);
  // Busy mode swaps the display for the job memo and progress bar and the
  // update button for ABORT/OK; `phase` tells which step of it to show.
  enum class TBusyPhase { Started, Finishing, Ended };
  virtual void busyChanged(TBusyPhase phase);
  // A job's start was refused, as another one holds the window: the text
  // for the memo. Headless: the log.
  virtual void startRefused(const QString &text);
  // Stop requests that came in since the last look (the command line's
  // signals), handed to JOB_RequestStop; run where a loop pumps no messages.
  virtual void pollStop();
  // A stop was asked of the running job: the front end says what stopping
  // leaves and passes it to the run it started.
  virtual void stopRequested();
  // The outermost progress span: range and position of the bar.
  virtual void progressChanged(int maximum, int position);
  virtual void playSound(int index);
  // The file Help > "Open log file" opens next (an exported list).
  virtual void rememberFile(const QString &path);
  // The core's panel state (labels, colours, display image) changed.
  virtual void panelChanged();
  // Ask the front end to end the program.
  virtual void quit();
};

// The installed shell; a headless one until a front end installs its own.
TShell &SHELL();
// The front end keeps ownership; nullptr returns to the headless shell.
void SHELL_Install(TShell *shell);
