#include "firmware/update_state.h"

#include "foundation/job.h"

TUPD_STATE &UPD() {
  static TUPD_STATE state;
  return state;
}

void UPD_Clear() {
  const bool debug = UPD().debug;
  UPD() = TUPD_STATE{};
  UPD().debug = debug;
}

void UPD_Fail(int32_t code, const QString &text) {
  if (code == 0 || UPD().error != 0)
    return;
  UPD().error = code;
  UPD().text = text;
  JOB_Log(QStringLiteral("ERROR(%1)=<%2>").arg(code).arg(text));
}

bool UPD_Ok() { return UPD().error == 0; }

void UPD_RequestStop() { UPD().stopAsked = true; }

bool UPD_GoOn() {
  if (UPD().stopAsked)
    UPD_Fail(UPD_E_STOPPED, QStringLiteral("STOPPED BY USER"));
  return UPD_Ok();
}
