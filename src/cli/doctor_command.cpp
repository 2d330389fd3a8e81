// korvanite-cli doctor: what a first start needs, one line per check and
// one line that fixes each problem. Exit 0 when nothing blocks the tool.
// doctor --measure [--port NAME]: the adapter's CBUS transfer times and
// what they make of the in-circuit modes.
#include "cli/doctor_command.h"

#include "cli/cli_command.h"
#include "cli/cli_connect.h"
#include "cli/cli_output.h"
#include "cli/cli_port.h"
#include "cli/cli_shell.h"
#include "cli/cli_stop_signals.h"
#include "cli/doctor_estimate.h"
#include "doctor/doctor_checks.h"
#include "firmware/executive_path.h"
#include "firmware/firmware_resource.h"
#include "firmware/update_firmware.h"
#include "firmware/update_plan.h"
#include "firmware/update_state.h"
#include "foundation/facts.h"
#include "foundation/job.h"
#include "foundation/log_keep.h"
#include "foundation/platform.h"
#include "foundation/settings_file.h"
#include "icsp/pic_adapter_timing.h"
#include "icsp/pic_state.h"
#include "seriallink/d2xx_library_backend.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/libftdi_backend.h"
#include "seriallink/ser_obj.h"

#include <QCommandLineParser>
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

int failed(QTextStream &out, QTextStream &err, int code, const QString &message) {
  return CLI_Fail(out, err, code, message);
}

QString ms(double value) { return QString::number(value, 'f', 3); }

QString duration(double seconds) {
  return seconds < 120 ? QString::number(seconds, 'f', 1) + QStringLiteral(" s")
                       : QString::number(seconds / 60, 'f', 1) + QStringLiteral(" min");
}

int stoppedMeasuring(QTextStream &out, QTextStream &err) {
  return failed(out, err, JOB_E_STOPPED, QStringLiteral("STOPPED BY USER, the measurement is not complete"));
}

int measure(const QString &portArgument, QTextStream &out, QTextStream &err) {
  const TCliStopSignals stopSignals;
  TCliShell shell(out, err);
  shell.job = TStopJob::Measure;
  const QString port = portArgument.isEmpty() ? CLI_DefaultPort() : CLI_PortName(portArgument);
  if (port.isEmpty()) {
    const TCliPortProblem problem = CLI_PortProblem({}, err);
    return CLI_EndResult(out, false, problem.code, problem.message);
  }
  TPicAdapterTiming timing;
  double msPerQueuedWrite = 0;
  QString why;
  // Each change waited for, then the same changes queued ([Interface]
  // QueuedCbus), whatever the settings say.
  for (const int window : {0, PIC_QueuedWindow}) {
    if (JOB_StopAsked())
      return stoppedMeasuring(out, err);
    FTDI_OverrideQueuedCbus(window);
    const bool opened = SER().serOpen(port, 0, 500000, 8, 1, 0, 100, 1, 1);
    FTDI_OverrideQueuedCbus(-1);
    if (!opened || !SER().serValid()) {
      SER().serClose();
      const TCliPortProblem problem = CLI_PortProblem(port, err);
      return CLI_EndResult(out, false, problem.code, problem.message);
    }
    if (window == 0)
      out << "adapter=" << port << Qt::endl;
    const bool measured =
        window == 0 ? PIC_MeasureAdapter(timing, why) : PIC_MeasureQueuedWrites(msPerQueuedWrite, why);
    const bool lost = !measured && SER().serAdapterLost();
    SER().serClose();
    if (lost)
      return failed(out, err, UPD_E_ADAPTER_LOST, QStringLiteral("ADAPTER LOST: ") + why);
    if (!measured)
      return failed(out, err, PIC().err.cod, why);
  }
  if (JOB_StopAsked())
    return stoppedMeasuring(out, err);
  out << "cbus writes=" << PIC_MeasuredWrites << " ms per write=" << ms(timing.msPerWrite) << '\n'
      << "pin reads=" << PIC_MeasuredReads << " ms per read=" << ms(timing.msPerRead) << '\n'
      << "queued cbus writes=" << PIC_MeasuredWrites << " window=" << PIC_QueuedWindow
      << " ms per write=" << ms(msPerQueuedWrite) << '\n'
      << "ms per transfer=" << ms(timing.msPerTransfer) << '\n';
  const std::vector<TModeEstimate> estimates = CLI_InCircuitEstimates(timing.msPerTransfer, why);
  if (estimates.empty())
    out << "estimates=none (" << why << ")\n";
  for (const TModeEstimate &e : estimates)
    out << "estimate " << e.mode << ": transfers=" << e.transfers << " time=" << duration(e.seconds) << '\n';
  out << "result=OK" << Qt::endl;
  return CLI_Success;
}
} // namespace

int CLI_Doctor(const QStringList &args, QTextStream &out, QTextStream &err) {
  QCommandLineParser parser;
  const QCommandLineOption measureOption(QStringLiteral("measure"));
  const QCommandLineOption portOption(QStringLiteral("port"), QString(), QStringLiteral("NAME"));
  parser.addOptions({measureOption, portOption});
  if (!parser.parse(QStringList{QStringLiteral("doctor")} + args) ||
      !parser.positionalArguments().isEmpty() || (parser.isSet(portOption) && !parser.isSet(measureOption))) {
    err << "doctor takes no arguments besides --measure [--port NAME]" << Qt::endl;
    return CLI_Usage;
  }
  if (parser.isSet(measureOption))
    return measure(parser.value(portOption), out, err);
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
      << "check_count=" << checks.size() << '\n'
      << "warnings=" << warnings << '\n'
      << "blocking=" << blocking.join(QStringLiteral(", ")) << '\n';
  return CLI_EndResult(out, blocking.isEmpty(), CLI_E_BLOCKED,
                       QStringLiteral("%1 blocks using the tool").arg(blocking.join(QStringLiteral(", "))));
}
