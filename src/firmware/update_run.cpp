#include "firmware/update_run.h"

#include "foundation/job.h"
#include "foundation/shell.h"
#include "icsp/pic_state.h"
#include "seriallink/ser_obj.h"

QString UPD_VerifiedText(TUpdVerified verified) {
  switch (verified) {
  case TUpdVerified::Full: return QStringLiteral("full");
  case TUpdVerified::Version: return QStringLiteral("version");
  case TUpdVerified::None: break;
  }
  return QStringLiteral("none");
}

TUpdateRun::TUpdateRun(TUpdateControl &control, bool debugSetting) : debug(debugSetting), control_(control) {
  const bool stop = control_.stopAsked;
  control_ = TUpdateControl{};
  control_.stopAsked = stop;
}

void TUpdateRun::fail(int32_t code, const QString &text) {
  if (code == 0 || code_ != 0)
    return;
  // Whichever step noticed it first, a pulled adapter is the cause to name:
  // its time-out would send the technician looking at the instrument.
  const bool lost = code != UPD_E_STOPPED && SER().serAdapterLost();
  code_ = lost ? int32_t(UPD_E_ADAPTER_LOST) : code;
  text_ = lost ? QStringLiteral("ADAPTER LOST: the USB adapter was unplugged") : text;
  if (doubtCode_ != 0 && !lost && code != UPD_E_STOPPED) {
    text_ = doubtText_ + QStringLiteral(" (the check after it: ") + text_ + QLatin1Char(')');
    code_ = doubtCode_;
    doubtCode_ = 0;
  }
  control_.progress.failed = true;
  JOB_Log(QStringLiteral("ERROR(%1)=<%2>").arg(code_).arg(text_));
}

void TUpdateRun::failAdapterLost() {
  fail(UPD_E_ADAPTER_LOST, QStringLiteral("ADAPTER LOST: the USB adapter was unplugged"));
}

void TUpdateRun::takeIcspError() { fail(PIC().err.cod, PIC().err.msg); }

void TUpdateRun::doubt(int32_t code, const QString &text) {
  if (code_ != 0 || doubtCode_ != 0)
    return;
  doubtCode_ = code;
  doubtText_ = text;
  JOB_Log(QStringLiteral("%1 after the last row: the part is checked before the run fails").arg(text));
}

void TUpdateRun::settleDoubt() {
  if (doubtCode_ == 0 || code_ != 0)
    return;
  if (verified == TUpdVerified::Full) {
    JOB_Log(QStringLiteral("%1 cost nothing: the part holds the image and runs it").arg(doubtText_));
    doubtCode_ = 0;
    applicationIncomplete = false;
    return;
  }
  const int32_t code = doubtCode_;
  doubtCode_ = 0;
  fail(code, doubtText_);
}

bool TUpdateRun::goOn() {
  // A stop on its way (a signal not looked at yet) counts as asked.
  SHELL().pumpMessages();
  if (control_.stopAsked)
    fail(UPD_E_STOPPED, QStringLiteral("STOPPED BY USER"));
  return ok();
}

bool TUpdateRun::mayErase(TUpdErased what) {
  if (!goOn())
    return false;
  control_.progress.erased = what;
  return true;
}

void TUpdateRun::enterStage(TUpdStage stage, int steps) {
  control_.progress.stage = stage;
  control_.progress.stageSteps = steps;
}

void TUpdateRun::countRow(qsizetype bytes) {
  ++control_.progress.rowsWritten;
  control_.progress.bytesWritten += bytes;
}
