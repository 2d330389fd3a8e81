// The first-start checks over a fake system tree: what blocks the tool,
// what only warns, and the fix each problem gets.
#include "doctor/doctor_checks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A machine where everything is ready; each test spoils one thing.
struct TDoctorTree {
  TDoctorTree() {
    QDir().mkpath(root("etc/udev/rules.d"));
    env.access.udevRuleFolders = {root("etc/udev/rules.d")};
    env.access.groupFile = root("etc/group");
    env.access.userName = QStringLiteral("tech");
    env.access.processGroups = {QStringLiteral("tech"), QStringLiteral("plugdev")};
    env.settingsFile = root("home/.config/Korvanite/Korvanite.ini");
    env.logFolder = root("home/.cache/Korvanite/");
    env.datasetFolder = root("home/.config/Korvanite/Dataset/");
    env.ruleSource = QStringLiteral("/usr/lib/udev/rules.d/60-korvanite-adapters.rules");
    env.backends = {QStringLiteral("libftdi1")};
    env.audio = true;
    write("etc/udev/rules.d/60-korvanite-adapters.rules",
          "SUBSYSTEM==\"usb\", ATTRS{idVendor}==\"0403\", MODE=\"0660\", GROUP=\"plugdev\", "
          "TAG+=\"uaccess\"\n");
    write("etc/group", "plugdev:x:46:tech\n");
    TPortCandidate adapter;
    adapter.name = QStringLiteral("USB:[FT5XK0AB] TMV-480Z {COM1}");
    adapter.backend = QStringLiteral("libftdi1");
    adapter.canOpen = true;
    env.ports = {adapter};
  }

  QString root(const QString &path) const { return tree.filePath(path); }
  void write(const QString &path, const QByteArray &text) {
    QDir().mkpath(QFileInfo(root(path)).absolutePath());
    QFile file(root(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  void settings(const QByteArray &text) { write("home/.config/Korvanite/Korvanite.ini", text); }
  TDoctorCheck check(const QString &name) const {
    for (const TDoctorCheck &c : DOC_RunChecks(env))
      if (c.name == name)
        return c;
    ADD_FAILURE() << "no check " << qPrintable(name);
    return {};
  }

  QTemporaryDir tree;
  TDoctorEnvironment env;
};

class TDoctor : public testing::Test, public TDoctorTree {};

TEST_F(TDoctor, ReadyMachinePassesWithoutWarnings) {
  settings("[Config]\nDevice=usb:[ft5xk0ab] tmv-480z {com1}\n[Interface]\nUsbLatency=2\n");
  const std::vector<TDoctorCheck> checks = DOC_RunChecks(env);
  for (const TDoctorCheck &c : checks) {
    EXPECT_TRUE(c.level == TCheckLevel::Ok || c.level == TCheckLevel::Info)
        << qPrintable(c.name + ": " + c.finding);
    EXPECT_TRUE(c.fix.isEmpty()) << qPrintable(c.name);
  }
  EXPECT_FALSE(DOC_Blocked(checks));
  EXPECT_EQ(checks.size(), 12u);
}

TEST_F(TDoctor, AdapterTheUserCannotOpenBlocksWithTheRuleAsFix) {
  QFile::remove(root("etc/udev/rules.d/60-korvanite-adapters.rules"));
  TPortCandidate &adapter = env.ports.front();
  adapter.canOpen = false;
  adapter.block = TPortBlock::NoPermission;
  adapter.whyNot = QStringLiteral("no permission to open /dev/bus/usb/001/007: the udev rule is missing");
  const std::vector<TDoctorCheck> checks = DOC_RunChecks(env);
  EXPECT_TRUE(DOC_Blocked(checks));
  const QString installRule = QStringLiteral("sudo install -m 644 %1 /etc/udev/rules.d/").arg(env.ruleSource);
  for (const QString &name : {QStringLiteral("udev rule"), QStringLiteral("adapter ") + adapter.name}) {
    const TDoctorCheck c = check(name);
    EXPECT_EQ(c.level, TCheckLevel::Fail) << qPrintable(name);
    EXPECT_TRUE(c.fix.startsWith(installRule)) << qPrintable(c.fix);
  }
  EXPECT_EQ(check("adapter " + adapter.name).finding, adapter.whyNot);
  EXPECT_EQ(check("adapter group").level, TCheckLevel::Info);
}

TEST_F(TDoctor, AsRootTheMissingRuleBlocksNothing) {
  QFile::remove(root("etc/udev/rules.d/60-korvanite-adapters.rules"));
  env.access.root = true;
  EXPECT_FALSE(DOC_Blocked(DOC_RunChecks(env)));
}

TEST_F(TDoctor, EachProblemGetsItsLevelAndFix) {
  struct TCase {
    const char *label;
    std::function<void(TDoctorTree &)> arrange;
    const char *check;
    TCheckLevel level;
    const char *fix; // a part of the fix line
  };
  const std::vector<TCase> cases{
      {"not in the group",
       [](TDoctorTree &t) {
         t.env.access.processGroups = {"tech"};
         t.write("etc/group", "plugdev:x:46:\n");
       },
       "adapter group", TCheckLevel::Warn, "sudo adduser tech plugdev"},
      {"group without seat access",
       [](TDoctorTree &t) {
         t.env.access.processGroups = {"tech"};
         t.write("etc/udev/rules.d/60-korvanite-adapters.rules",
                 "ATTRS{idVendor}==\"0403\", GROUP=\"dialout\"\n");
       },
       "adapter group", TCheckLevel::Fail, "sudo adduser tech dialout"},
      {"group from the next login", [](TDoctorTree &t) { t.env.access.processGroups = {"tech"}; },
       "adapter group", TCheckLevel::Warn, "log out and in again"},
      {"adapter held by another program",
       [](TDoctorTree &t) {
         t.env.ports.front().canOpen = false;
         t.env.ports.front().block = TPortBlock::InUse;
       },
       "adapter USB:[FT5XK0AB] TMV-480Z {COM1}", TCheckLevel::Fail, "close the program that holds it"},
      {"latency left to the adapter", [](TDoctorTree &t) { t.settings("[Interface]\nUsbLatency=0\n"); },
       "latency timer", TCheckLevel::Warn, "[Interface] UsbLatency=2"},
      {"slow latency", [](TDoctorTree &t) { t.settings("[Interface]\nUsbLatency=16\n"); }, "latency timer",
       TCheckLevel::Warn, "[Interface] UsbLatency=2"},
      {"configured port absent", [](TDoctorTree &t) { t.settings("[Config]\nDevice=USB:[GONE]\n"); },
       "configured port", TCheckLevel::Warn, "empty [Config] Device="},
      {"log folder below a file", [](TDoctorTree &t) { t.write("home/.cache", "a file"); }, "log folder",
       TCheckLevel::Fail, "sudo mkdir -p"},
      {"no audio", [](TDoctorTree &t) { t.env.audio = false; }, "audio output", TCheckLevel::Warn,
       "sound server"},
      {"vendor library not loaded",
       [](TDoctorTree &t) {
         t.write("usr/lib/libftd2xx.so", "");
         t.env.d2xxPaths = {t.root("usr/lib/libftd2xx.so")};
       },
       "D2XX library", TCheckLevel::Warn, "sudo chown root:root"},
      {"test firmware embedded", [](TDoctorTree &t) { t.env.images.testFirmware = true; }, "firmware images",
       TCheckLevel::Warn, "-DKORVANITE_FIRMWARE_HEX="},
      {"test images allowed", [](TDoctorTree &t) { t.env.images.allowTestImages = true; }, "firmware images",
       TCheckLevel::Warn, "AllowTestImages=0"},
      {"stand-in executive", [](TDoctorTree &t) { t.env.images.testExecutive = true; },
       "programming executive", TCheckLevel::Warn, "ExecutiveFile="},
  };
  for (const TCase &c : cases) {
    TDoctorTree fresh;
    c.arrange(fresh);
    const TDoctorCheck result = fresh.check(QString::fromLatin1(c.check));
    EXPECT_EQ(result.level, c.level) << c.label;
    EXPECT_TRUE(result.fix.contains(QLatin1String(c.fix))) << c.label << ": " << qPrintable(result.fix);
    EXPECT_EQ(DOC_Blocked(DOC_RunChecks(fresh.env)), c.level == TCheckLevel::Fail) << c.label;
  }
}

TEST_F(TDoctor, VendorLibraryIsOptional) {
  env.d2xxPaths = {root("usr/lib/libftd2xx.so")};
  EXPECT_EQ(check("D2XX library").level, TCheckLevel::Ok);
  write("usr/lib/libftd2xx.so", "");
  env.backends.append(QStringLiteral("D2XX"));
  EXPECT_EQ(check("D2XX library").finding, "loaded from " + root("usr/lib/libftd2xx.so"));
}
} // namespace
