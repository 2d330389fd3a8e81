#pragma once
// The single checks behind DOC_RunChecks.
#include "doctor/doctor_checks.h"

TDoctorCheck DOC_CheckUdevRule(const TDoctorEnvironment &env);
TDoctorCheck DOC_CheckGroup(const TDoctorEnvironment &env);
// One check for every adapter that cannot be opened, or one that says all can.
std::vector<TDoctorCheck> DOC_CheckAdapters(const TDoctorEnvironment &env);
TDoctorCheck DOC_CheckD2xx(const TDoctorEnvironment &env);
TDoctorCheck DOC_CheckAudio(const TDoctorEnvironment &env);
TDoctorCheck DOC_CheckFolder(const TDoctorEnvironment &env, const QString &name, const QString &folder);
TDoctorCheck DOC_CheckConfiguredPort(const TDoctorEnvironment &env);
TDoctorCheck DOC_CheckLatency(const TDoctorEnvironment &env);
TDoctorCheck DOC_CheckFirmwareImages(const TDoctorEnvironment &env);
TDoctorCheck DOC_CheckExecutive(const TDoctorEnvironment &env);

// The command that installs the tool's udev rule.
QString DOC_InstallRuleFix(const TDoctorEnvironment &env);
