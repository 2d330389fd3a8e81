// The udev rule, the group it names, and the adapters this user cannot open.
#include "doctor/doctor_parts.h"

namespace {
QString addToGroupFix(const TDoctorEnvironment &env, const QString &group) {
  return QStringLiteral("sudo adduser %1 %2, then log out and in again").arg(env.access.userName, group);
}

QString adapterFix(const TDoctorEnvironment &env, const TPortCandidate &port) {
  switch (port.block) {
  case TPortBlock::NoPermission: {
    TUdevRule rule;
    if (!ACC_FindUdevRule(env.access, rule))
      return DOC_InstallRuleFix(env);
    if (!rule.group.isEmpty() && !env.access.processGroups.contains(rule.group))
      return addToGroupFix(env, rule.group);
    return QStringLiteral("unplug the adapter and plug it in again");
  }
  case TPortBlock::InUse:
    return QStringLiteral("close the program that holds it, or unplug the adapter and plug it in again");
  case TPortBlock::NotDetachable:
    return QStringLiteral(
        "close every program that uses its serial port, or unload the driver: sudo modprobe -r ftdi_sio");
  case TPortBlock::NotListed:
    return QStringLiteral("check that libftdi1 is installed: sudo apt-get install libftdi1-2");
  case TPortBlock::NotAnswering:
    return QStringLiteral("unplug the adapter and plug it in again, or restart the program that serves it");
  case TPortBlock::OpenFailed:
  case TPortBlock::None: break;
  }
  return QStringLiteral("unplug the adapter and plug it in again");
}
} // namespace

QString DOC_InstallRuleFix(const TDoctorEnvironment &env) {
  const QString source =
      env.ruleSource.isEmpty() ? QStringLiteral("packaging/linux/") + ACC_RuleFileName : env.ruleSource;
  return QStringLiteral("sudo install -m 644 %1 /etc/udev/rules.d/ && sudo udevadm control --reload, "
                        "then plug the adapter in again")
      .arg(source);
}

TDoctorCheck DOC_CheckUdevRule(const TDoctorEnvironment &env) {
  TDoctorCheck check;
  check.name = QStringLiteral("udev rule");
  TUdevRule rule;
  if (ACC_FindUdevRule(env.access, rule)) {
    check.finding = rule.path;
  } else if (env.access.root) {
    check.level = TCheckLevel::Info;
    check.finding = QStringLiteral("not installed; running as root, which needs none");
  } else {
    check.level = TCheckLevel::Fail;
    check.finding = QStringLiteral("not installed: USB adapters cannot be opened without root");
    check.fix = DOC_InstallRuleFix(env);
  }
  return check;
}

TDoctorCheck DOC_CheckGroup(const TDoctorEnvironment &env) {
  TDoctorCheck check;
  check.name = QStringLiteral("adapter group");
  TUdevRule rule;
  const QString &user = env.access.userName;
  if (env.access.root) {
    check.finding = QStringLiteral("running as root");
  } else if (!ACC_FindUdevRule(env.access, rule)) {
    check.level = TCheckLevel::Info;
    check.finding = QStringLiteral("no udev rule names a group");
  } else if (rule.group.isEmpty()) {
    check.level = rule.uaccess ? TCheckLevel::Ok : TCheckLevel::Warn;
    check.finding = rule.uaccess ? QStringLiteral("the rule gives the user at the seat access")
                                 : QStringLiteral("the rule %1 gives no user access").arg(rule.path);
    if (!rule.uaccess)
      check.fix = DOC_InstallRuleFix(env);
  } else if (env.access.processGroups.contains(rule.group)) {
    check.finding = QStringLiteral("%1 is in group %2").arg(user, rule.group);
  } else if (ACC_GroupListsUser(env.access.groupFile, rule.group, user)) {
    check.level = TCheckLevel::Warn;
    check.finding = QStringLiteral("%1 is in group %2 from the next login on").arg(user, rule.group);
    check.fix = QStringLiteral("log out and in again");
  } else {
    // The seat's access covers a local login; a remote one needs the group.
    check.level = rule.uaccess ? TCheckLevel::Warn : TCheckLevel::Fail;
    check.finding =
        QStringLiteral("%1 is not in group %2 that the rule names").arg(user, rule.group) +
        (rule.uaccess ? QStringLiteral(" (enough at the seat, not over a remote login)") : QString());
    check.fix = addToGroupFix(env, rule.group);
  }
  return check;
}

std::vector<TDoctorCheck> DOC_CheckAdapters(const TDoctorEnvironment &env) {
  std::vector<TDoctorCheck> checks;
  int adapters = 0;
  for (const TPortCandidate &port : env.ports) {
    if (port.backend == QLatin1String("system"))
      continue;
    ++adapters;
    if (port.canOpen)
      continue;
    TDoctorCheck &check = checks.emplace_back();
    check.name = QStringLiteral("adapter ") + port.name;
    check.level = TCheckLevel::Fail;
    check.finding = port.whyNot;
    check.fix = adapterFix(env, port);
  }
  if (checks.empty()) {
    TDoctorCheck check;
    check.name = QStringLiteral("adapters");
    check.level = adapters == 0 ? TCheckLevel::Info : TCheckLevel::Ok;
    check.finding = adapters == 0 ? QStringLiteral("no FTDI adapter on the USB bus and no virtual adapter")
                                  : QStringLiteral("%1 adapter(s), all can be opened").arg(adapters);
    checks.push_back(check);
  }
  return checks;
}
