// tmv480z-sim: serves one simulated instrument until SIGINT or SIGTERM.
#include "flash/sim_flash_runtime.h"
#include "pic24/pic24_target.h"
#include "sim_adapter.h"
#include "sim_options.h"
#include "sim_pty_port_unix.h"
#include "sim_server.h"
#include "test_firmware_image.h"

#include <QCoreApplication>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <memory>
#include <pthread.h>

namespace {
const char *stateName(SimFlashRuntime::State state) {
  switch (state) {
  case SimFlashRuntime::State::Application: return "APPLICATION";
  case SimFlashRuntime::State::BootLoader: return "BOOTLOADER";
  case SimFlashRuntime::State::Held: return "HELD";
  case SimFlashRuntime::State::Dead: break;
  }
  return "DEAD";
}

// What the part holds and runs as the simulator stops, for whoever drove it.
void reportState(SimAdapter &adapter, const SimFlashRuntime &runtime, const Pic24Target &chip) {
  std::printf("KORVANITE_SIM_STATE=%s version=%s protocol_errors=%d instruction_errors=%d rows_written=%d\n",
              stateName(runtime.state()), qPrintable(adapter.instrument().identity().vers),
              runtime.protocolErrors(), chip.diag().errorCount(), runtime.rowsWritten());
  std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[]) {
  // Blocked before any thread starts, so only sigwait below takes them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  QCoreApplication app(argc, argv);
  SimOptions options;
  QString message;
  bool helpAsked = false;
  if (!SIM_ParseOptions(app.arguments(), options, message, helpAsked)) {
    std::fprintf(helpAsked ? stdout : stderr, "%s\n", qPrintable(message));
    return helpAsked ? 0 : 2;
  }

  SimAdapter adapter;
  adapter.instrument().setIdentity(options.identity);
  QStringList firmware;
  if (!options.firmwareFile.isEmpty()) {
    QFile file(options.firmwareFile);
    if (file.open(QIODevice::ReadOnly))
      firmware = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    if (!adapter.instrument().loadFirmware(firmware)) {
      std::fprintf(stderr, "No firmware identity in %s\n", qPrintable(options.firmwareFile));
      return 1;
    }
  }
  std::unique_ptr<Pic24Target> chip;
  std::unique_ptr<SimFlashRuntime> runtime;
  if (!options.pic.isEmpty()) {
    chip = std::make_unique<Pic24Target>(options.pic == QStringLiteral("EP512") ? PIC24_EP512GP806()
                                                                                : PIC24_HJ128GP504());
    if (options.executive)
      chip->executive().install();
    // The flash holds what the instrument runs: the given file, else the
    // test image of the configured version.
    if (firmware.isEmpty())
      for (const std::string &line : TESTFW_HexLines({options.identity.vers.toStdString()}))
        firmware << QString::fromStdString(line);
    runtime = std::make_unique<SimFlashRuntime>(adapter.instrument(), *chip, adapter.clock());
    runtime->setTiming({.enabled = options.timing});
    adapter.modelLatencyTimer(options.timing);
    if (options.blank)
      runtime->powerOn();
    else
      runtime->loadImage(firmware);
    adapter.setPinTarget(runtime.get());
  }
  SimServer server(adapter, options.name);
  if (!server.start(options.port)) {
    std::fprintf(stderr, "Cannot listen on 127.0.0.1:%u\n", unsigned(options.port));
    return 1;
  }
  std::printf("KORVANITE_VIRTUAL_ADAPTERS=%s\n", qPrintable(server.endpoint()));

  SimPtyPort pty(adapter.instrument());
  if (options.pty) {
    if (!pty.start()) {
      std::fprintf(stderr, "No pseudo-terminal: %s\n", qPrintable(pty.errorText()));
      return 1;
    }
    std::printf("KORVANITE_SIM_PTY=%s\n", qPrintable(pty.path()));
  }
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stopSignals, &signal);
  if (runtime)
    reportState(adapter, *runtime, *chip);
  return 0;
}
