#pragma once
// One update run's own record, handed to every stage: its first error, the
// debug setting, the front end's control (stop request and progress) and
// what the in-circuit session knows of the part.
#include "firmware/update_state.h"

class TUpdateRun {
public:
  TUpdateRun(TUpdateControl &control, bool debug);
  TUpdateRun(const TUpdateRun &) = delete;
  TUpdateRun &operator=(const TUpdateRun &) = delete;

  bool ok() const { return code_ == 0; }
  int32_t code() const { return code_; }
  const QString &text() const { return text_; }
  // Keeps the first error and logs it to the job; a pulled adapter is named
  // as the cause whichever step noticed it.
  void fail(int32_t code, const QString &text);
  // 721, the adapter gone from the USB bus.
  void failAdapterLost();
  // The in-circuit programmer's first error becomes the run's.
  void takeIcspError();
  // A failure after the boot loader took the last row: the image check
  // decides. A later failure makes this one the run's, the later beside it.
  void doubt(int32_t code, const QString &text);
  // After the checks: the doubt is lifted when the part was proven in
  // full, and becomes the run's error otherwise.
  void settleDoubt();
  // Where a loop may stop: records the user's stop, also one still on its
  // way, as the run's error. False when the loop should end.
  bool goOn();
  bool stopAsked() const { return control_.stopAsked; }
  // Right before an erase goes out, so a stop asked before the erase
  // erases nothing. False when the run stops or failed.
  bool mayErase(TUpdErased what);
  bool erased() const { return control_.progress.erased != TUpdErased::Nothing; }

  void enterPhase(TUpdPhase phase) { control_.progress.phase = phase; }
  TUpdPhase phase() const { return control_.progress.phase; }
  // The run enters a stage of steps progress steps (0: not known).
  void enterStage(TUpdStage stage, int steps = 0);
  // A row the part took, for the run's summary.
  void countRow(qsizetype bytes);
  TUpdProgress &progress() { return control_.progress; }
  const TUpdProgress &progress() const { return control_.progress; }

  const bool debug;
  // The in-circuit session: whether the part's executive runs now.
  struct TIcspSession {
    bool executiveRuns = false;
  } icsp;
  // The executive rows the boot loader sends along (erase argument 1).
  bool sendExecutive = false;
  QString mode = QStringLiteral("NONE"); // LIVE, PRIME, RECOVERY or RESUME
  // The image's version once it is read, also when the plan refuses it.
  QString imageVersion;
  // The boot loader was started: a failure after it restarts the part,
  // unless the application is incomplete.
  bool loaderStarted = false;
  // The boot loader's erase went out and its 'B' has not come: the part
  // holds no whole application, and a restart would start what it holds.
  bool applicationIncomplete = false;
  // Its start message is taken already.
  bool startTaken = false;
  // What is proven of the image so far, also when the run fails after.
  TUpdVerified verified = TUpdVerified::None;

private:
  TUpdateControl &control_;
  int32_t code_ = 0;
  QString text_;
  int32_t doubtCode_ = 0;
  QString doubtText_;
};
