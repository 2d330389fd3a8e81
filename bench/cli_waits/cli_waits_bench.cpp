// How long a command takes to give up on what does not answer: no adapter,
// a frozen simulator (stopped with SIGSTOP: its adapter accepts and says
// nothing) and a silent instrument (a blank part: the adapter answers, no
// firmware does). Each should end within 10 s; the window never waits on
// any of them.
#include "cli/sim_process.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <csignal>
#include <memory>

namespace {
enum TBench : int64_t { NoAdapter, Frozen, Silent };

const char *const benchNames[] = {"no adapter", "frozen adapter", "silent instrument"};
const char *const commands[] = {"identify", "update", "verify", "params", "export", "import"};

void GiveUp(benchmark::State &state) {
  const auto bench = TBench(state.range(0));
  const char *command = commands[state.range(1)];
  QTemporaryDir home;
  std::unique_ptr<TSimProcess> sim;
  if (bench != NoAdapter)
    sim = std::make_unique<TSimProcess>(QStringLiteral("WAIT01"), QStringLiteral("G01.05"),
                                        bench == Silent ? QStringList{QStringLiteral("--blank")}
                                                        : QStringList{});
  if (bench == Frozen)
    ::kill(pid_t(sim->process.processId()), SIGSTOP);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
  env.remove(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"));
  if (sim)
    env.insert(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"), sim->endpoint);
  QStringList args{QLatin1String(command)};
  if (QLatin1String(command) == QLatin1String("import"))
    args << home.filePath(QStringLiteral("TMV480Z_PRM_none.txt")) << QStringLiteral("--settings");
  QString code;
  for (auto _ : state) {
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(QStringLiteral(KORVANITE_CLI_PATH), args);
    run.waitForFinished(120000);
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    code = out.contains(QStringLiteral("\nresult=OK\n"))
               ? QStringLiteral("OK")
               : QStringLiteral("code ") + out.section(QStringLiteral("\ncode="), 1).section(u'\n', 0, 0);
  }
  if (bench == Frozen)
    ::kill(pid_t(sim->process.processId()), SIGCONT);
  state.SetLabel(QStringLiteral("%1, %2: %3")
                     .arg(QLatin1String(command), QLatin1String(benchNames[bench]), code)
                     .toStdString());
}
BENCHMARK(GiveUp)
    ->ArgsProduct({{NoAdapter, Frozen, Silent}, {0, 1, 2, 3, 4, 5}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
