#pragma once
// Why this user may or may not open an adapter: the udev rule that grants
// access, the group it names, the device node's permissions and the
// programs that hold a node open. Every system path comes from the
// environment record, so a test can stand a fake tree in its place.
#include <QStringList>
#include <functional>

struct TAccessEnvironment {
  QString sysfsUsbDevices = QStringLiteral("/sys/bus/usb/devices");
  QString devRoot = QStringLiteral("/dev");
  QString procRoot = QStringLiteral("/proc");
  QString groupFile = QStringLiteral("/etc/group");
  // The folders udev reads its rules from, in its own order of precedence.
  QStringList udevRuleFolders{QStringLiteral("/etc/udev/rules.d"), QStringLiteral("/run/udev/rules.d"),
                              QStringLiteral("/usr/lib/udev/rules.d"), QStringLiteral("/lib/udev/rules.d")};
  QString userName;
  QStringList processGroups; // the groups this process runs with
  bool root = false;
  // Whether this process may read and write the node (ACLs included).
  std::function<bool(const QString &node)> mayOpen;
};

// This process on this machine.
TAccessEnvironment ACC_SystemEnvironment();

inline const QString ACC_RuleFileName = QStringLiteral("60-korvanite-adapters.rules");

struct TUdevRule {
  QString path;
  QString group;        // GROUP="..." of the rule, empty when none
  bool uaccess = false; // the user at the seat gets access
};
// The tool's own rule file first; otherwise any rule for the FTDI vendor id.
bool ACC_FindUdevRule(const TAccessEnvironment &env, TUdevRule &rule);

// Whether the group file lists the user in the group (the user's primary
// group counts too).
bool ACC_GroupListsUser(const QString &groupFile, const QString &group, const QString &user);

// "/dev/bus/usb/001/007" below the environment's device root.
QString ACC_UsbNode(const TAccessEnvironment &env, int bus, int device);

// Programs other than this one that hold the node open, as "name (pid N)".
QStringList ACC_NodeHolders(const TAccessEnvironment &env, const QString &node);

// Why the node cannot be opened for want of permission, with what is
// missing: the rule, the group, or a fresh plug-in after the rule came.
QString ACC_NoPermissionReason(const TAccessEnvironment &env, const QString &node);
