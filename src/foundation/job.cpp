#include "foundation/job.h"

#include "foundation/log.h"
#include "foundation/shell.h"
#include "foundation/tick.h"

#include <QStringList>

namespace {
struct TJobState {
  bool abortFlag = false;
  bool busy = false;
  bool abortShown = false; // the ABORT/OK button is in view
  bool portLost = false;
  bool failed = false; // the job's result line said so
  bool quitFlag = false;
  bool stopAsked = false;
  bool written = false;
  int progressDepth = 0;
  int progressMaximum = 0;
  int progressSpan = 0;
  uint32_t progressStart = 0;
  void (*busyStartHook)() = nullptr;
};

TJobState &state() {
  static TJobState s;
  return s;
}

const QStringList soundNames{
    "SND_ALRIGHT",  "SND_ARCADE",    "SND_ATTENTION", "SND_BEBEEP",  "SND_BLRP",      "SND_BLUBB",
    "SND_BLZZ",     "SND_BOINK",     "SND_BUTTON",    "SND_CLAVES",  "SND_PHONEBEEP", "SND_CONSOLEUP",
    "SND_CRICKET1", "SND_CRICKET2",  "SND_CROW",      "SND_CUCKOO",  "SND_DADI",      "SND_DIDA",
    "SND_DIDELDI",  "SND_DOI",       "SND_DRIP",      "SND_DUCK",    "SND_EEEP",      "SND_EXOTIC",
    "SND_FACE",     "SND_FDL",       "SND_FIDDEL",    "SND_GLUCK",   "SND_GUITAR",    "SND_HONKHONK",
    "SND_KEY",      "SND_KLING",     "SND_KNISTER",   "SND_LASER",   "SND_MEEPMEEP",  "SND_PENALTY",
    "SND_PITY",     "SND_POPP",      "SND_SLIDEDN",   "SND_SLIDEIP", "SND_SLIDEDNUP", "SND_START",
    "SND_STOP",     "SND_STRINGBRK", "SND_SYNTH",     "SND_TICK",    "SND_TRUMPET",   "SND_WOING",
    "SND_YEEHAA",   "SND_STICKS",    "SND_CLICK",     "SND_SONAR",   "SND_FASTSONAR", "SND_DOINK",
    "SND_GIGI",     "SND_NEIN",      "SND_WIIP",      "SND_HOE",     "SND_MEOW",      "SND_DONKEY",
    "SND_BLOED",    "SND_NENENE",    "SND_SCHEISSTAG"};
} // namespace

void JOB_Log(const QString &text) {
  LOG_Write(text);
  const TJobResult result = JOB_ResultOf(text);
  if (result == TJobResult::None) {
    SHELL().jobLine(text);
    return;
  }
  if (result == TJobResult::Failure)
    state().failed = true;
  if (result == TJobResult::Unproven)
    SHELL().jobUnproven(text);
  else
    SHELL().jobResult(text, result == TJobResult::Success);
}

TJobResult JOB_ResultOf(const QString &line) {
  if (line == QLatin1String("RESULT SUCCESS") || line == QLatin1String("result:OK"))
    return TJobResult::Success;
  if (line.startsWith(QLatin1String("RESULT ERROR")) || line == QLatin1String("result:FAIL"))
    return TJobResult::Failure;
  if (line.startsWith(QLatin1String("VERIFIED=<VERSION>")) ||
      line.startsWith(QLatin1String("VERIFIED=<NONE>")))
    return TJobResult::Unproven;
  return TJobResult::None;
}

bool UI_AbortFlag() { return state().abortFlag; }
void UI_SetAbortFlag() { state().abortFlag = true; }
void UI_PortLost() { state().portLost = true; }
bool UI_Busy() { return state().busy; }
bool UI_QuitFlag() { return state().quitFlag; }

void SYS_Quit() {
  state().abortFlag = true;
  state().quitFlag = true;
  // A job in hand stops at its next safe point, so the window closes on
  // an instrument left as its stop words say.
  if (state().busy)
    JOB_RequestStop();
  SHELL().quit();
}

bool UI_RequestAbort() {
  TJobState &s = state();
  if (!s.abortShown)
    return true;
  // Kept as the request's mark; the running job's end clears it, so its
  // result still waits for OK.
  s.abortFlag = true;
  SHELL().startRefused(QStringLiteral("NOT STARTED: another job is running; it goes on until it ends"));
  return false;
}

void JOB_RequestStop() {
  TJobState &s = state();
  if (s.stopAsked)
    return;
  s.stopAsked = true;
  LOG_Write(QStringLiteral("stopAsked=<True>"));
  SHELL().stopRequested();
}

bool JOB_StopAsked() {
  SHELL().pollStop();
  return state().stopAsked;
}

void JOB_NoteWritten() { state().written = true; }
bool JOB_Written() { return state().written; }

void UI_SetBusyStartHook(void (*hook)()) { state().busyStartHook = hook; }

void UI_SetBusy(bool on) {
  TJobState &s = state();
  if (on) {
    if (s.busyStartHook != nullptr)
      s.busyStartHook();
    s.abortFlag = false;
    s.portLost = false;
    s.failed = false;
    s.written = false;
    s.busy = true;
    s.abortShown = true;
    SHELL().busyChanged(TShell::TBusyPhase::Started);
    return;
  }
  // ABORT pressed during the job asked for a stop; only OK, given now,
  // takes the result out of view.
  s.abortFlag = false;
  SHELL().busyChanged(TShell::TBusyPhase::Finishing);
  while (!s.abortFlag && !s.quitFlag && !(s.portLost && !s.failed))
    SYS_WaitMs(10);
  s.abortShown = false;
  s.busy = false;
  s.stopAsked = false;
  SHELL().busyChanged(TShell::TBusyPhase::Ended);
}

void PRG_Begin(const QString &, int minimum, int maximum) {
  TJobState &s = state();
  if (++s.progressDepth != 1)
    return;
  s.progressMaximum = maximum;
  s.progressSpan = maximum - minimum;
  s.progressStart = SYS_GetTick();
  SHELL().progressChanged(maximum, 0);
}

void PRG_Step(int position) {
  if (state().progressDepth == 1)
    SHELL().progressChanged(state().progressMaximum, position);
}

void PRG_End() {
  TJobState &s = state();
  if (s.progressDepth == 1)
    SHELL().progressChanged(s.progressMaximum, s.progressMaximum);
  --s.progressDepth;
}

void PRG_EndEarly() { --state().progressDepth; }

void PRG_EndAll() {
  while (state().progressDepth > 0)
    PRG_End();
}

QString SND_Name(int index) {
  return index >= 0 && index < soundNames.size() ? soundNames[index] : QString();
}

void SND_Play(int index) { SHELL().playSound(index % 128); }

void SND_Result(bool ok) { SND_Play(ok ? SND_Success : SND_Failure); }

void JOB_ResetForTests() {
  void (*hook)() = state().busyStartHook;
  state() = TJobState{};
  state().busyStartHook = hook;
}
