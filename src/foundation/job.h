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
// Every entry point that starts a job asks first: true when no job holds
// the window. Otherwise the start is refused, the memo says so, and the
// running job goes on as it would have (its result still waits for OK).
bool UI_RequestAbort();
// Busy mode. Off shows OK and waits, pumping messages, for OK (the abort
// flag set after the job), a lost port after a job that did not fail, or
// the tool quitting. A stop or an abort asked during the job spares no
// wait: what came of it stays in view.
void UI_SetBusy(bool on);

// The code every job ends with when it stopped as asked.
constexpr int JOB_E_STOPPED = 714;
// A stop asked of the running work: the command line's second Ctrl-C,
// SIGTERM or SIGHUP, the window's ABORT. The work honours it at its next
// safe point and ends with code 714; the request lasts until the job's busy
// mode ends, so one asked while connecting holds for the job that follows.
void JOB_RequestStop();
// Stop requests that came in meanwhile are taken from the shell first; a
// loop that pumps no messages calls this between its exchanges.
bool JOB_StopAsked();
// The running job wrote to the instrument: a stop now leaves what it wrote.
// Cleared when busy mode starts.
void JOB_NoteWritten();
bool JOB_Written();
// Run when busy mode starts; the link supervisor hooks in here to treat the
// instrument as absent while a job holds the window.
void UI_SetBusyStartHook(void (*hook)());

// A span of steps; position counts the steps done, maximum all of them.
void PRG_Begin(const QString &caption, int minimum, int maximum);
void PRG_Step(int position);
// The span done: every step counted.
void PRG_End();
// The span ended before its last step (a stop, a silent instrument): the
// steps done stay as the last step said, none is claimed done besides.
void PRG_EndEarly();
void PRG_EndAll();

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
