#include "icsp/pic_state.h"

#include "foundation/settings.h"
#include "foundation/strings.h"

void PIC_LoadSettings() {
  const bool registers =
      STR_ToBool(CFG_ReadValue(QStringLiteral("Flash"), QStringLiteral("ReadBackThroughRegisters"), "0"));
  PIC().readBack = registers ? TPicReadBack::Registers : TPicReadBack::Visi;
}
