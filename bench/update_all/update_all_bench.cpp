// update --all against simulator processes with the wire and flash times
// modelled: one instrument, then three side by side. Each adapter's run is a
// process of its own, so three should take about as long as one (the cores
// permitting), well below twice.
#include "cli/sim_process.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {
void UpdateAll(benchmark::State &state) {
  const int instruments = int(state.range(0));
  QTemporaryDir stateHome;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::unique_ptr<TSimProcess>> sims;
    QStringList endpoints;
    for (int i = 0; i < instruments; ++i) {
      sims.push_back(std::make_unique<TSimProcess>(QStringLiteral("BENCH%1").arg(i), QStringLiteral("G01.03"),
                                                   QStringList{QStringLiteral("--timing")}));
      endpoints << sims.back()->endpoint;
    }
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"), endpoints.join(QLatin1Char(',')));
    env.insert(QStringLiteral("XDG_STATE_HOME"), stateHome.path());
    run.setProcessEnvironment(env);
    state.ResumeTiming();
    run.start(QStringLiteral(KORVANITE_CLI_PATH), {QStringLiteral("update"), QStringLiteral("--all")});
    run.waitForFinished(600000);
    state.PauseTiming();
    if (run.exitCode() != 0)
      state.SkipWithError(run.readAllStandardOutput().right(300).constData());
    sims.clear();
    state.ResumeTiming();
  }
  state.SetLabel(QStringLiteral("%1 instrument(s)").arg(instruments).toStdString());
}
BENCHMARK(UpdateAll)->Arg(1)->Arg(3)->Iterations(2)->UseRealTime()->Unit(benchmark::kSecond);
} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
