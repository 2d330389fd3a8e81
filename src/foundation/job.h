#pragma once
// Services long jobs share: the job log, the abort flag, nested progress
// and signal sounds. The window shows them through the shell.
#include <QString>

// Protocol log and job memo. A job's result line ("RESULT SUCCESS",
// "RESULT ERROR ...", "result:OK", "result:FAIL") is shown as a result and
// a failed one keeps the memo in view until OK.
void JOB_Log(const QString &text);
// Unproven: the job succeeded without proving in full what it wrote.
enum class TJobResult { None, Success, Failure, Unproven };
TJobResult JOB_ResultOf(const QString &line);

bool UI_AbortFlag();
void UI_SetAbortFlag();
// The port went away: the wait after a job ends, unless the job failed,
// whose result stays until OK.
void UI_PortLost();
bool UI_Busy();
bool UI_QuitFlag();
// Quitting sets both flags and asks the front end to end.
void SYS_Quit();
// True when no job holds the window; otherwise flags the job to end without
// waiting for OK and returns false.
bool UI_RequestAbort();
// Busy mode. Off shows OK and waits, pumping messages, for the abort flag
// (or a lost port after a job that did not fail).
void UI_SetBusy(bool on);
// Run when busy mode starts; the link supervisor hooks in here to treat the
// instrument as absent while a job holds the window.
void UI_SetBusyStartHook(void (*hook)());

void PRG_Begin(const QString &caption, int minimum, int maximum);
void PRG_Step(int position);
void PRG_End();
void PRG_EndAll();
int PRG_Depth();

// The signal sounds by their use (index into the sound resources). A failed
// update plays the sound other jobs play on success.
enum TSignalSound : int {
  SND_UpdateSuccess = 17,  // SND_DIDA
  SND_Failure = 21,        // SND_DUCK
  SND_CalledAgain = 23,    // SND_EXOTIC
  SND_Success = 30,        // SND_KEY
  SND_UpdateFailure = 30,  // SND_KEY
  SND_LogZapped = 32,      // SND_KNISTER
  SND_NothingDropped = 47, // SND_WOING
};

void SND_Play(int index);
void SND_Result(bool ok);
// Name of sound resource 0..62, empty for any other index.
QString SND_Name(int index);

// Back to the state at start (tests).
void JOB_ResetForTests();
