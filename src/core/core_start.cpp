#include "core/core_start.h"

#include "dataset/dataset_import.h"
#include "device/link_supervisor.h"
#include "firmware/firmware_selection.h"
#include "firmware/import_file.h"
#include "foundation/ansi_setting.h"
#include "foundation/facts.h"
#include "foundation/files.h"
#include "foundation/log.h"
#include "foundation/settings_file.h"
#include "icsp/pic_state.h"
#include "seriallink/cbus_pin_map.h"
#include "seriallink/ser_obj.h"

#include <algorithm>

namespace {
// The per-user folders and the settings file carry the window's name, so a
// command line finds what the window configured.
const QString toolName = QStringLiteral("Korvanite");

void setUpProgrammer() {
  PIC_Setup(&SER(), CBUS_PIN_RESET, CBUS_PIN_PGC, CBUS_PIN_PGD, CBUS_PIN_LED, 0, 0);
  PIC_LoadSettings();
}
} // namespace

void CORE_Start(TCoreFrontEnd frontEnd, const QString &exePath) {
  const bool window = frontEnd == TCoreFrontEnd::Window;
  SYS_Startup(exePath, window ? TStartRole::Owner : TStartRole::Guest, window ? QString() : toolName);
  const QString settings = SYS_SettingsFile();
  SYS_PrepareSettingsFile(settings);
  SYS_ChooseCodePage();
  LINK_LoadConfiguredDevice(settings);
  SER().setLogFileName(LOG_FileName());
  setUpProgrammer();
  CORE_ConnectDataset();
  if (!window) {
    FW_SelectEmbedded();
    SYS_AutoLoadFirmware();
  }
}

void CORE_ConnectDataset() {
  DS_Initialize(ImportFile, FW_ImportRefusal);
  FW_SetDatasetImportHook(
      [](const QStringList &lines, const TDS_OPTIONS &options) { return DS_Import(lines, options); });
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
