// Candidate ports and why this user cannot open one, over a fake system
// tree (sysfs, device nodes, /proc, udev rules, group file) and the
// simulator's virtual adapter.
#include "ser_fixture.h"
#include "seriallink/port_survey.h"

#include "sim/sim_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
const QString serial = QStringLiteral("FT5XK0AB");

class TPortSurvey : public TSerFixture {
protected:
  void SetUp() override {
    TSerFixture::SetUp();
    const QString device = root("sys/bus/usb/devices/1-1");
    write(device + "/idVendor", "0403");
    write(device + "/idProduct", "6015");
    write(device + "/serial", serial.toLatin1());
    write(device + "/product", "FT230X Basic UART");
    write(device + "/busnum", "1");
    write(device + "/devnum", "7");
    write(device + "/1-1:1.0/ttyUSB0/latency_timer", "16");
    write(root("dev/bus/usb/001/007"), "");
    write(root("dev/ttyUSB0"), "");
    write(root("etc/group"), "plugdev:x:46:someone\n");
    QDir().mkpath(root("etc/udev/rules.d"));
    QDir().mkpath(root("proc"));

    env.sysfsUsbDevices = root("sys/bus/usb/devices");
    env.devRoot = root("dev");
    env.procRoot = root("proc");
    env.groupFile = root("etc/group");
    env.udevRuleFolders = {root("etc/udev/rules.d")};
    env.userName = QStringLiteral("tech");
    env.processGroups = {QStringLiteral("tech")};
    env.mayOpen = [this](const QString &node) { return !denied.contains(node); };
  }

  QString root(const QString &path) const { return tree.filePath(path); }
  static void write(const QString &path, const QByteArray &text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text + '\n');
  }
  void installRule(const QByteArray &attributes) {
    write(root("etc/udev/rules.d/60-korvanite-adapters.rules"),
          "# FTDI\nSUBSYSTEM==\"usb\", ATTRS{idVendor}==\"0403\", " + attributes);
  }
  void denyTheAdapter() { denied.append(root("dev/bus/usb/001/007")); }
  // A program of another process id holds the node open.
  void holdOpen(const QString &node, const QByteArray &program) {
    write(root("proc/4242/comm"), program);
    QDir().mkpath(root("proc/4242/fd"));
    ASSERT_TRUE(QFile::link(node, root("proc/4242/fd/3")));
  }
  TPortCandidate adapterRow() const {
    for (const TPortCandidate &row : PORT_Survey(env))
      if (row.serial == serial)
        return row;
    ADD_FAILURE() << "adapter not surveyed";
    return {};
  }

  QTemporaryDir tree;
  TAccessEnvironment env;
  QStringList denied;
};

TEST_F(TPortSurvey, AdapterOnTheBusThatNoBackendListsStillShowsWhyNot) {
  denyTheAdapter();
  const TPortCandidate row = adapterRow();
  EXPECT_EQ(row.name, "USB:[FT5XK0AB] FT230X Basic UART {COM1}");
  EXPECT_EQ(row.backend, "USB bus");
  EXPECT_EQ(row.node, root("dev/bus/usb/001/007"));
  EXPECT_EQ(row.latencyMs, 16);
  EXPECT_FALSE(row.canOpen);
  EXPECT_EQ(row.block, TPortBlock::NoPermission);
  EXPECT_TRUE(row.whyNot.contains("the udev rule 60-korvanite-adapters.rules is missing"))
      << qPrintable(row.whyNot);
}

TEST_F(TPortSurvey, NoPermissionSaysWhatIsMissing) {
  struct TCase {
    const char *rule; // empty: no rule installed
    QStringList processGroups;
    QString groupFile;
    const char *reason;
  };
  const std::vector<TCase> cases{
      {"", {"tech"}, "plugdev:x:46:\n", "the udev rule 60-korvanite-adapters.rules is missing"},
      {"MODE=\"0660\", GROUP=\"plugdev\"",
       {"tech"},
       "plugdev:x:46:someone\n",
       "not in group plugdev that the udev rule"},
      {"MODE=\"0660\", GROUP=\"plugdev\"",
       {"tech"},
       "plugdev:x:46:someone,tech\n",
       "added to group plugdev but not logged in again"},
      {"MODE=\"0660\", GROUP=\"plugdev\"",
       {"tech", "plugdev"},
       "plugdev:x:46:tech\n",
       "applies from the next plug-in"},
      {"TAG+=\"uaccess\"", {"tech"}, "", "applies from the next plug-in"},
  };
  denyTheAdapter();
  for (const TCase &c : cases) {
    QFile::remove(root("etc/udev/rules.d/60-korvanite-adapters.rules"));
    if (*c.rule != 0)
      installRule(c.rule);
    write(root("etc/group"), c.groupFile.toLatin1());
    env.processGroups = c.processGroups;
    const TPortCandidate row = adapterRow();
    EXPECT_EQ(row.block, TPortBlock::NoPermission) << c.reason;
    EXPECT_TRUE(row.whyNot.startsWith("no permission to open " + root("dev/bus/usb/001/007")))
        << qPrintable(row.whyNot);
    EXPECT_TRUE(row.whyNot.contains(c.reason)) << qPrintable(row.whyNot);
  }
}

TEST_F(TPortSurvey, ProgramHoldingTheSerialPortIsNamedAndTheAdapterLeftAlone) {
  const auto device = backend->add(serial, "FT230X Basic UART");
  holdOpen(root("dev/ttyUSB0"), "minicom");
  const TPortCandidate row = adapterRow();
  EXPECT_EQ(row.backend, "fake");
  EXPECT_EQ(row.block, TPortBlock::InUse);
  EXPECT_TRUE(row.whyNot.contains("minicom (pid 4242)")) << qPrintable(row.whyNot);
  EXPECT_EQ(device->closes, 0) << "never opened";
}

TEST_F(TPortSurvey, FreeAdapterIsOpenedOnceAndReleased) {
  const auto device = backend->add(serial, "FT230X Basic UART");
  const TPortCandidate row = adapterRow();
  EXPECT_TRUE(row.canOpen) << qPrintable(row.whyNot);
  EXPECT_EQ(row.node, root("dev/bus/usb/001/007"));
  EXPECT_EQ(device->closes, 1);
}

class TPortSurveyVirtual : public TSerFixture {
protected:
  void SetUp() override {
    TSerFixture::SetUp();
    ASSERT_TRUE(server.start(0));
    qputenv("KORVANITE_VIRTUAL_ADAPTERS", server.endpoint().toLocal8Bit());
    SER_Reset();
  }
  void TearDown() override {
    TSerFixture::TearDown();
    server.stop();
  }
  TPortCandidate simulatorRow() {
    TAccessEnvironment env = ACC_SystemEnvironment();
    for (const TPortCandidate &row : PORT_Survey(env))
      if (row.serial == "SIM48001")
        return row;
    ADD_FAILURE() << "virtual adapter not surveyed";
    return {};
  }

  SimAdapter adapter;
  SimServer server{adapter};
};

TEST_F(TPortSurveyVirtual, FreeWhileNobodyHoldsItInUseWhileAnotherClientDoes) {
  const TPortCandidate free = simulatorRow();
  EXPECT_EQ(free.name, "USB:[SIM48001] TMV-480Z");
  EXPECT_EQ(free.backend, "virtual");
  EXPECT_TRUE(free.canOpen) << qPrintable(free.whyNot);

  ASSERT_TRUE(SER().serOpen(free.name, 0, 500000, 8, 1, 0, 100, 1, 1));
  // The survey runs only while this process holds no port; the open port
  // here stands for another program's.
  const TPortCandidate held = simulatorRow();
  EXPECT_FALSE(held.canOpen);
  EXPECT_EQ(held.block, TPortBlock::InUse);
  SER().serClose();
}
} // namespace
