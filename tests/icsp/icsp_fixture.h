#pragma once
// The one port opened on an in-process simulated adapter, the programmer
// set up on it as the tool does at start-up, and a clock that moves 10 ms
// at every look so time-outs pass without waiting.
#include "foundation/shell.h"
#include "foundation/tick.h"
#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"
#include "inproc/sim_inproc_backend.h"
#include "seriallink/cbus_pin_map.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/ser_obj.h"
#include "sim_adapter.h"

#include <gtest/gtest.h>
#include <memory>

class TQuietShell : public TShell {
public:
  void pumpMessages() override {}
  void errorBox(const QString &) override {}
};

class TIcspFixture : public ::testing::Test {
protected:
  void SetUp() override {
    qunsetenv("KORVANITE_VIRTUAL_ADAPTERS");
    SER_Reset();
    PIC_Reset();
    SHELL_Install(&shell);
    SYS_SetTickSource([this] { return now += 10; });
    backend->add(adapter);
    FTDI_RegisterBackend(backend);
  }
  void TearDown() override {
    SER_Reset();
    PIC_Reset();
    SHELL_Install(nullptr);
    SYS_SetTickSource({});
  }

  // Opens the adapter with target behind its pins; pins start as the update
  // procedure leaves them before entering ICSP: reset, PGC, PGD outputs, low.
  void connect(SimPinTarget *target) {
    adapter->setPinTarget(target);
    ASSERT_TRUE(SER().serOpen(QStringLiteral("USB:[SIM48001]"), 0, 500000, 8, 1, 0, 100, 1, 1));
    PIC_Setup(&SER(), CBUS_PIN_RESET, CBUS_PIN_PGC, CBUS_PIN_PGD, CBUS_PIN_LED, 0, 0);
    PIC_ClearError();
    PIC_WriteCBus(CBUS_ProgrammerIdle);
    ASSERT_TRUE(PIC_Flush());
  }

  uint32_t now = 0;
  TQuietShell shell;
  std::shared_ptr<SimAdapter> adapter = std::make_shared<SimAdapter>();
  std::shared_ptr<SimInprocBackend> backend = std::make_shared<SimInprocBackend>();
};
