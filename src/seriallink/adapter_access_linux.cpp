#include "seriallink/adapter_access_linux.h"

#include "foundation/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {
QStringList processGroupNames() {
  QStringList names;
  const int count = getgroups(0, nullptr);
  std::vector<gid_t> ids(size_t(std::max(count, 0)));
  const int got = getgroups(count, ids.data());
  ids.resize(size_t(std::max(got, 0)));
  ids.push_back(getegid());
  for (const gid_t id : ids) {
    if (const group *entry = getgrgid(id); entry != nullptr && entry->gr_name != nullptr)
      names.append(QString::fromLocal8Bit(entry->gr_name));
  }
  names.removeDuplicates();
  return names;
}

QString readSmallText(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return QString::fromUtf8(file.read(1 << 20));
}

// Rule lines that take FTDI devices (vendor 0403), comments left out.
QStringList ftdiRuleLines(const QString &text) {
  static const QRegularExpression vendor(QStringLiteral("ATTRS?\\{idVendor\\}==\"0403\""));
  QStringList lines;
  for (const QString &line : text.split('\n')) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith('#') && trimmed.contains(vendor))
      lines.append(trimmed);
  }
  return lines;
}

bool readRule(const QString &path, TUdevRule &rule) {
  const QStringList lines = ftdiRuleLines(readSmallText(path));
  if (lines.isEmpty())
    return false;
  static const QRegularExpression groupKey(QStringLiteral("GROUP\\s*:?=\\s*\"([^\"]*)\""));
  rule = TUdevRule{path, {}, false};
  for (const QString &line : lines) {
    if (const QRegularExpressionMatch match = groupKey.match(line); match.hasMatch() && rule.group.isEmpty())
      rule.group = match.captured(1);
    rule.uaccess = rule.uaccess || line.contains(QStringLiteral("uaccess"));
  }
  return true;
}

uint primaryGroupOf(const QString &user) {
  const passwd *entry = getpwnam(user.toLocal8Bit().constData());
  return entry != nullptr ? uint(entry->pw_gid) : uint(-1);
}
} // namespace

TAccessEnvironment ACC_SystemEnvironment() {
  TAccessEnvironment env;
  env.userName = SYS_UserName();
  env.processGroups = processGroupNames();
  env.root = geteuid() == 0;
  env.mayOpen = [](const QString &node) {
    return ::access(QFile::encodeName(node).constData(), R_OK | W_OK) == 0;
  };
  return env;
}

bool ACC_FindUdevRule(const TAccessEnvironment &env, TUdevRule &rule) {
  for (const QString &folder : env.udevRuleFolders) {
    if (readRule(QDir(folder).filePath(ACC_RuleFileName), rule))
      return true;
  }
  for (const QString &folder : env.udevRuleFolders) {
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.rules")}, QDir::Files, QDir::Name)) {
      if (readRule(dir.filePath(name), rule))
        return true;
    }
  }
  return false;
}

bool ACC_GroupListsUser(const QString &groupFile, const QString &group, const QString &user) {
  for (const QString &line : readSmallText(groupFile).split('\n')) {
    const QStringList fields = line.trimmed().split(':');
    if (fields.size() < 4 || fields[0] != group)
      continue;
    return fields[3].split(',', Qt::SkipEmptyParts).contains(user) ||
           fields[2].toUInt() == primaryGroupOf(user);
  }
  return false;
}

QString ACC_UsbNode(const TAccessEnvironment &env, int bus, int device) {
  return env.devRoot + QString::asprintf("/bus/usb/%03d/%03d", bus, device);
}

QStringList ACC_NodeHolders(const TAccessEnvironment &env, const QString &node) {
  QStringList holders;
  const QString target = QFileInfo(node).absoluteFilePath();
  const QString self = QString::number(QCoreApplication::applicationPid());
  const QDir proc(env.procRoot);
  for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool numeric = false;
    pid.toUInt(&numeric);
    if (!numeric || pid == self)
      continue;
    // Other users' descriptors are not readable; they stay unknown.
    const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
      if (fd.symLinkTarget() != target)
        continue;
      const QString name = readSmallText(proc.filePath(pid + QStringLiteral("/comm"))).trimmed();
      holders.append(QStringLiteral("%1 (pid %2)").arg(name.isEmpty() ? QStringLiteral("?") : name, pid));
      break;
    }
  }
  return holders;
}

QString ACC_NoPermissionReason(const TAccessEnvironment &env, const QString &node) {
  const QString noPermission = QStringLiteral("no permission to open ") + node;
  TUdevRule rule;
  if (!ACC_FindUdevRule(env, rule))
    return noPermission + QStringLiteral(": the udev rule ") + ACC_RuleFileName +
           QStringLiteral(" is missing");
  if (!rule.group.isEmpty() && !env.processGroups.contains(rule.group)) {
    if (ACC_GroupListsUser(env.groupFile, rule.group, env.userName))
      return noPermission + QStringLiteral(": added to group %1 but not logged in again").arg(rule.group);
    return noPermission +
           QStringLiteral(": not in group %1 that the udev rule %2 names").arg(rule.group, rule.path);
  }
  return noPermission + QStringLiteral(": the udev rule %1 applies from the next plug-in").arg(rule.path);
}
