#include "firmware/update_state.h"

#include "foundation/job.h"
#include "seriallink/ser_obj.h"

TUPD_STATE &UPD() {
  static TUPD_STATE state;
  return state;
}

void UPD_Clear() {
  const bool debug = UPD().debug;
  UPD() = TUPD_STATE{};
  UPD().debug = debug;
}

namespace {
void record(int32_t code, const QString &text) {
  UPD().error = code;
  UPD().text = text;
  JOB_Log(QStringLiteral("ERROR(%1)=<%2>").arg(code).arg(text));
}
} // namespace

void UPD_Fail(int32_t code, const QString &text) {
  if (code == 0 || UPD().error != 0)
    return;
  // Whichever step noticed it first, a pulled adapter is the cause to name:
  // its time-out would send the technician looking at the instrument.
  if (code != UPD_E_STOPPED && SER().serAdapterLost())
    UPD_FailAdapterLost();
  else
    record(code, text);
}

void UPD_FailAdapterLost() {
  if (UPD().error == 0)
    record(UPD_E_ADAPTER_LOST, QStringLiteral("ADAPTER LOST: the USB adapter was unplugged"));
}

bool UPD_Ok() { return UPD().error == 0; }

void UPD_EnterStage(TUpdStage stage, int steps) {
  UPD().stage = stage;
  UPD().stageSteps = steps;
}

void UPD_CountRow(qsizetype bytes) {
  ++UPD().rowsWritten;
  UPD().bytesWritten += bytes;
}

void UPD_RequestStop() { UPD().stopAsked = true; }

bool UPD_GoOn() {
  if (UPD().stopAsked)
    UPD_Fail(UPD_E_STOPPED, QStringLiteral("STOPPED BY USER"));
  return UPD_Ok();
}
