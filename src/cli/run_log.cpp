#include "cli/run_log.h"

#include "device/panel_state.h"
#include "foundation/log.h"
#include "foundation/log_keep.h"
#include "seriallink/ser_obj.h"

#include <QFile>

QString CLI_FinishRunLog(bool keep) {
  static QString kept;
  if (LOG_FileName().isEmpty())
    return kept;
  SER().setLogFileName(QString());
  if (keep) {
    if (LOG_Serial().isEmpty())
      LOG_SetSerial(PANEL().devSer);
    kept = LOG_KeepCurrent();
  } else {
    LOG_LetGo();
    QFile::remove(LOG_FileName());
  }
  LOG_SetFileName(QString());
  return kept;
}
