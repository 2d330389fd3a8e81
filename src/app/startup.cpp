#include "app/startup.h"

#include "firmware/import_file.h"
#include "foundation/facts.h"
#include "foundation/files.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "icsp/pic_state.h"
#include "seriallink/ser_obj.h"

#include <QWidget>
#include <algorithm>

namespace {
constexpr int appYear = 2020;

// The programmer's pins on the adapter: reset CBUS0, PGC CBUS1, PGD CBUS2,
// activity LED CBUS3.
void setUpProgrammer() {
  PIC_Setup(
      &SER(),
      [](const QString &caption, int minimum, int maximum, uint32_t, bool) {
        PRG_Begin(caption, minimum, maximum);
      },
      PRG_Step, PRG_End, 0, 1, 2, 3, 0, 0);
}

void logParameters(const QStringList &parameters) {
  LOG_Write(QStringLiteral("prmCnt=<%1>").arg(parameters.size()));
  for (qsizetype i = 0; i < parameters.size(); ++i)
    LOG_Write(QStringLiteral("autoProcessParam[%1]=<%2>").arg(i + 1).arg(parameters[i]));
}
} // namespace

TAppSettings SYS_Initialize(QWidget &window, const QStringList &parameters) {
  LOG_Write(QStringLiteral("SYS_Initialize()"));
  LOG_Write(QStringLiteral("AppYear=<%1>").arg(appYear));
  LOG_Write(SYS_Facts().RuleLine);
  LOG_Write(QStringLiteral("SYS_LoadSettings()"));
  const TAppSettings settings = SYS_LoadSettings(window);
  LOG_Write(QStringLiteral("LANG_Initialize()"));
  window.setAcceptDrops(true);
  SYS_AutoLoadFirmware();
  logParameters(parameters);
  if (!parameters.isEmpty() && settings.autoQuit)
    SYS_Quit();
  SER().setLogFileName(LOG_FileName());
  setUpProgrammer();
  LOG_Write(QStringLiteral("SYS_Initialize(done)"));
  return settings;
}

void SYS_AutoLoadFirmware() {
  QStringList files;
  FIL_ListFiles(SYS_Facts().WorkFolder, QStringLiteral("TMV480Z_FIRMWARE_G*.txt"), files, -1, 0);
  std::sort(files.begin(), files.end(),
            [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  for (auto file = files.crbegin(); file != files.crend(); ++file) {
    const bool taken = ImportFile(*file, true, TDS_OPTIONS{});
    LOG_Write(QStringLiteral("loadFile=<%1> %2")
                  .arg(*file, taken ? QStringLiteral("True") : QStringLiteral("False")));
    if (taken)
      return;
  }
}
