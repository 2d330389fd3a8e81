// korvanite-cli doctor: what a first start needs, one line per check and
// one line that fixes each problem. Exit 0 when nothing blocks the tool.
#include "cli/doctor_command.h"

#include "cli/cli_command.h"
#include "cli/cli_output.h"
#include "doctor/doctor_checks.h"
#include "firmware/executive_path.h"
#include "firmware/firmware_resource.h"
#include "firmware/update_firmware.h"
#include "firmware/update_plan.h"
#include "foundation/facts.h"
#include "foundation/log_keep.h"
#include "foundation/platform.h"
#include "foundation/settings_file.h"
#include "seriallink/d2xx_library_backend.h"
#include "seriallink/ftdi_backends.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {
// The rule as installed beside the tool, or in the source tree of a build.
QString ruleSource(const QString &binFolder) {
  for (const QString &candidate : {binFolder + QStringLiteral("/../lib/udev/rules.d/"),
                                   binFolder + QStringLiteral("/../../packaging/linux/")}) {
    const QFileInfo rule(candidate + ACC_RuleFileName);
    if (rule.exists())
      return rule.canonicalFilePath();
  }
  return {};
}

const char *levelTag(TCheckLevel level) {
  switch (level) {
  case TCheckLevel::Ok: return "[ OK ]";
  case TCheckLevel::Info: return "[ -- ]";
  case TCheckLevel::Warn: return "[WARN]";
  case TCheckLevel::Fail: return "[FAIL]";
  }
  return "";
}
} // namespace

int CLI_Doctor(const QStringList &args, QTextStream &out, QTextStream &err) {
  if (!args.isEmpty()) {
    err << "doctor takes no arguments" << Qt::endl;
    return CLI_Usage;
  }
  const QString binFolder = QCoreApplication::applicationDirPath();
  TDoctorEnvironment env;
  env.access = ACC_SystemEnvironment();
  env.ports = PORT_Survey(env.access);
  // The core start gave this command the window's settings and folders.
  env.settingsFile = SYS_SettingsFile();
  env.logFolder = SYS_Facts().TempFolder;
  env.datasetFolder = SYS_Facts().DatasetFolder;
  env.ruleSource = ruleSource(binFolder);
  env.backends = FTDI_BackendNames();
  env.d2xxPaths = FTDI_D2xxLibraryPaths();
  env.audio = SYS_HasAudio();
  const TEXECUTIVE_SOURCE executive = FW_ExecutiveSource();
  env.images = {FW_EmbeddedFirmwareIsTestImage(), executive.testImage, UPD_TestImagesAllowedBySettings(),
                executive.description()};

  const std::vector<TDoctorCheck> checks = DOC_RunChecks(env);
  int warnings = 0;
  QStringList blocking;
  QJsonArray listed;
  for (const TDoctorCheck &check : checks) {
    if (CLI_Style() == TCliStyle::Json) {
      listed.append(QJsonObject{
          {QStringLiteral("level"), QString::fromLatin1(levelTag(check.level)).mid(1, 4).trimmed()},
          {QStringLiteral("name"), check.name},
          {QStringLiteral("finding"), check.finding},
          {QStringLiteral("fix"), check.fix}});
    } else {
      out << levelTag(check.level) << ' ' << check.name << ": " << check.finding << '\n';
      if (!check.fix.isEmpty())
        out << "       fix: " << check.fix << '\n';
    }
    warnings += check.level == TCheckLevel::Warn ? 1 : 0;
    if (check.level == TCheckLevel::Fail)
      blocking.append(check.name);
  }
  CLI_JsonAdd(QStringLiteral("checks"), listed);
  // The folders this user's runs use, whoever runs the tool.
  out << "settings_file=" << env.settingsFile << '\n'
      << "temp_folder=" << env.logFolder << '\n'
      << "kept_logs=" << LOG_KeepFolder() << '\n'
      << "dataset_folder=" << env.datasetFolder << '\n'
      << "checks=" << checks.size() << '\n'
      << "warnings=" << warnings << '\n'
      << "blocking=" << blocking.join(QStringLiteral(", ")) << '\n';
  return CLI_EndResult(out, blocking.isEmpty(), CLI_E_BLOCKED,
                       QStringLiteral("%1 blocks using the tool").arg(blocking.join(QStringLiteral(", "))));
}
