#include "app/startup.h"

#include "app/app_settings.h"
#include "app/main_window.h"
#include "core/core_start.h"
#include "dictionary/dict_source.h"
#include "foundation/facts.h"
#include "foundation/job.h"
#include "foundation/log.h"

namespace {
constexpr int appYear = 2020;

void logParameters(const QStringList &parameters) {
  LOG_Write(QStringLiteral("prmCnt=<%1>").arg(parameters.size()));
  for (qsizetype i = 0; i < parameters.size(); ++i)
    LOG_Write(QStringLiteral("autoProcessParam[%1]=<%2>").arg(i + 1).arg(parameters[i]));
}
} // namespace

void SYS_Initialize(TForm1 &window, const QStringList &parameters) {
  LOG_Write(QStringLiteral("SYS_Initialize()"));
  LOG_Write(QStringLiteral("AppYear=<%1>").arg(appYear));
  LOG_Write(SYS_Facts().RuleLine);
  LOG_Write(QStringLiteral("SYS_LoadSettings()"));
  const TAppSettings settings = SYS_LoadSettings(window);
  window.applySettings(settings);
  LOG_Write(QStringLiteral("LANG_Initialize()"));
  window.LANG_Initialize(DICT_Folder());
  window.setAcceptDrops(true);
  SYS_AutoLoadFirmware();
  logParameters(parameters);
  if (!parameters.isEmpty() && settings.autoQuit)
    SYS_Quit();
  LOG_Write(QStringLiteral("SYS_Initialize(done)"));
}
