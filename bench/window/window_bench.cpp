// The window's start-up beside a minimal Qt Widgets program, started turn
// about in one run, and the CPU share of the real window while it sits
// connected to a simulated instrument over a virtual adapter. Each program
// runs from a folder of its own with private home, temporary and runtime
// folders, so it meets neither a running tool nor the user's settings.
#include "sim_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {
constexpr int startRuns = 9;
constexpr int idleSeconds = 10;
constexpr int linkCheckCode = 0x2E;
constexpr int displayCode = 0x19;

class TSandbox {
public:
  explicit TSandbox(const QString &program) {
    exe = dir.filePath(QFileInfo(program).fileName());
    QFile::copy(program, exe);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"TMPDIR", "HOME", "XDG_RUNTIME_DIR"})
      env.insert(QLatin1String(name), dir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
  }
  ~TSandbox() {
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(10000))
      process.kill();
    process.waitForFinished();
  }
  TSandbox(const TSandbox &) = delete;
  TSandbox &operator=(const TSandbox &) = delete;

  QTemporaryDir dir;
  QString exe;
  QProcess process;
};

struct TStart {
  double wallMs = -1; // from the start of the process; negative: never got there
  double cpuMs = -1;
};

// The start of the process to its first wait in its message loop.
TStart firstLoop(TSandbox &box) {
  QElapsedTimer timer;
  timer.start();
  box.process.start(box.exe, {});
  QByteArray out;
  TStart start;
  for (QDeadlineTimer limit(30000); !out.contains('\n') && !limit.hasExpired();) {
    if (box.process.waitForReadyRead(int(limit.remainingTime())))
      out += box.process.readAllStandardOutput();
    else if (box.process.state() == QProcess::NotRunning)
      break;
  }
  if (out.startsWith("ready ") && out.contains('\n')) {
    start.wallMs = double(timer.nsecsElapsed()) / 1e6;
    start.cpuMs = out.mid(6, out.indexOf('\n') - 6).toDouble();
  }
  if (!box.process.waitForFinished(10000))
    box.process.kill();
  box.process.waitForFinished();
  return start;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Each program keeps its folder from run to run, as a user's tool keeps its
// settings file; the first run of each is not counted.
void startUp() {
  TSandbox minimalBox(QStringLiteral(MINIMAL_WINDOW_EXE));
  TSandbox toolBox(QStringLiteral(WINDOW_START_EXE));
  firstLoop(minimalBox);
  firstLoop(toolBox);
  std::vector<double> minimalWall, minimalCpu, toolWall, toolCpu;
  for (int run = 0; run < startRuns; ++run) {
    for (auto [box, wall, cpu] :
         {std::tuple{&minimalBox, &minimalWall, &minimalCpu}, std::tuple{&toolBox, &toolWall, &toolCpu}}) {
      const TStart start = firstLoop(*box);
      if (start.wallMs < 0) {
        std::printf("start-up: %s never reached its message loop\n", qPrintable(box->exe));
        return;
      }
      wall->push_back(start.wallMs);
      cpu->push_back(start.cpuMs);
    }
  }
  const double mw = median(minimalWall), tw = median(toolWall), mc = median(minimalCpu), tc = median(toolCpu);
  std::printf("start-up to the first message loop, median of %d runs each, turn about (wall, CPU):\n",
              startRuns);
  std::printf("  minimal Qt Widgets program  %7.1f ms  %7.1f ms\n", mw, mc);
  std::printf("  Korvanite window            %7.1f ms  %7.1f ms  (%.2f x, %.2f x the minimal program)\n", tw,
              tc, tw / mw, tc / mc);
}

// User plus system CPU time of a process, from its stat line.
double cpuSeconds(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly))
    return -1;
  const QByteArray line = stat.readAll();
  // The fields after the name: state is the first, utime the 12th, stime the 13th.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13)
    return -1;
  return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

void idleConnected() {
  SimAdapter adapter;
  SimServer server(adapter);
  if (!server.start()) {
    std::printf("idle window: cannot listen\n");
    return;
  }
  TSandbox box(QStringLiteral(KORVANITE_EXE));
  QProcessEnvironment env = box.process.processEnvironment();
  env.insert(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"), server.endpoint());
  box.process.setProcessEnvironment(env);
  box.process.setStandardOutputFile(QProcess::nullDevice());
  box.process.setStandardErrorFile(QProcess::nullDevice());
  box.process.start(box.exe, {});
  SimInstrument &instrument = adapter.instrument();
  QDeadlineTimer connected(30000);
  while (instrument.framesReceived(displayCode) == 0 && !connected.hasExpired())
    QThread::msleep(100);
  if (instrument.framesReceived(displayCode) == 0) {
    std::printf("idle window: the window never showed the instrument\n");
    box.process.kill();
    return;
  }
  QThread::sleep(2); // past the first identity read and layout
  const double cpuBefore = cpuSeconds(box.process.processId());
  const int checksBefore = instrument.framesReceived(linkCheckCode);
  adapter.resetDataRequests();
  QElapsedTimer wall;
  wall.start();
  QThread::sleep(idleSeconds);
  const double seconds = double(wall.nsecsElapsed()) / 1e9;
  const double cpu = cpuSeconds(box.process.processId()) - cpuBefore;
  const int checks = instrument.framesReceived(linkCheckCode) - checksBefore;
  const SimDataRequests requests = adapter.dataRequests();
  std::printf("connected idle window over %.1f s:\n", seconds);
  std::printf("  CPU                   %5.2f %% of one core\n", 100.0 * cpu / seconds);
  std::printf("  ticks (link checks)   %5.1f per second\n", checks / seconds);
  std::printf("  adapter requests      %5.1f per tick (%d sends, %d queue looks, %d reads)\n",
              checks > 0 ? requests.total() / double(checks) : 0.0, requests.transmits, requests.queueLooks,
              requests.reads);
  box.process.terminate();
}
} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  startUp();
  idleConnected();
  return 0;
}
