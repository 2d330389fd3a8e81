#include "device/link_identity.h"
#include "firmware/update_firmware.h"
#include "foundation/job.h"
#include "seriallink/ser_obj.h"

// The first reading after the port opened may meet what the instrument
// said before: the second is the one kept.
TUpdInstrument UPD_ReadInstrument() {
  SER().serPurge();
  DEV_ReadIdentity();
  TUpdInstrument instrument;
  instrument.identity = DEV_ReadIdentity();
  if (!instrument.identity.vers.isEmpty())
    instrument.serial = QStringLiteral("%1").arg(instrument.identity.serial, 6, 10, QLatin1Char('0'));
  return instrument;
}

void UPD_LogInstrument(const TUpdInstrument &instrument) {
  if (!instrument.identity.vers.isEmpty())
    JOB_Log(QStringLiteral("current version=<%1> serial number=<%2>")
                .arg(instrument.identity.vers, instrument.serial));
}
