#include "doctor/doctor_checks.h"

#include "doctor/doctor_parts.h"

#include <QFileInfo>

std::vector<TDoctorCheck> DOC_RunChecks(const TDoctorEnvironment &env) {
  std::vector<TDoctorCheck> checks{DOC_CheckUdevRule(env), DOC_CheckGroup(env)};
  for (TDoctorCheck &check : DOC_CheckAdapters(env))
    checks.push_back(std::move(check));
  checks.push_back(DOC_CheckD2xx(env));
  checks.push_back(DOC_CheckAudio(env));
  checks.push_back(
      DOC_CheckFolder(env, QStringLiteral("settings folder"), QFileInfo(env.settingsFile).absolutePath()));
  checks.push_back(DOC_CheckFolder(env, QStringLiteral("log folder"), env.logFolder));
  checks.push_back(DOC_CheckFolder(env, QStringLiteral("Dataset folder"), env.datasetFolder));
  checks.push_back(DOC_CheckConfiguredPort(env));
  checks.push_back(DOC_CheckLatency(env));
  checks.push_back(DOC_CheckFirmwareImages(env));
  checks.push_back(DOC_CheckExecutive(env));
  return checks;
}

bool DOC_Blocked(const std::vector<TDoctorCheck> &checks) {
  for (const TDoctorCheck &check : checks)
    if (check.level == TCheckLevel::Fail)
      return true;
  return false;
}
