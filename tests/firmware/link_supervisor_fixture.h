#pragma once
// The link supervisor started as the window starts it, with the simulated
// adapter plugged in through the in-process backend and the tick on the
// simulator's manual clock. A recording shell keeps what the user is told.
#include "core/core_reset.h"
#include "device/display_render.h"
#include "device/frame_protocol.h"
#include "device/keypad.h"
#include "device/link_supervisor.h"
#include "device/panel_state.h"
#include "firmware/firmware_selection.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "foundation/shell.h"
#include "foundation/tick.h"
#include "inproc/sim_inproc_backend.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/ser_obj.h"
#include "sim_adapter.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TRecordingShell : public TShell {
public:
  void panelChanged() override { ++panelChanges; }
  void infoBox(const QString &text) override { infoBoxes << text; }
  void jobLine(const QString &text) override { jobLines << text; }
  void playSound(int index) override { sounds.push_back(index); }
  int panelChanges = 0;
  QStringList infoBoxes;
  QStringList jobLines;
  std::vector<int> sounds;
};

class TLinkSupervisorFixture : public ::testing::Test {
protected:
  void SetUp() override {
    qunsetenv("KORVANITE_VIRTUAL_ADAPTERS");
    ASSERT_TRUE(logDir.isValid());
    CORE_ResetForTests();
    LOG_SetFileName(logDir.filePath(QStringLiteral("protocol.log")));
    SHELL_Install(&shell);
    SYS_SetTickSource([clock = clock] { return uint32_t(clock->nowMs()); });
    plugIn();
  }
  void TearDown() override { CORE_ResetForTests(); }
  // Puts the adapter where the tool looks for it: the in-process backend.
  virtual void plugIn() {
    backend->add(adapter);
    FTDI_RegisterBackend(backend);
  }

  SimInstrument &instrument() { return adapter->instrument(); }
  bool devicePresent() const { return LINK_DeviceMonitor().state == 1; }
  bool portPresent() const { return LINK_PortMonitor().state == 1; }

  QTemporaryDir logDir;
  TRecordingShell shell;
  std::shared_ptr<SimClock> clock = SimClock::manual(100000);
  std::shared_ptr<SimAdapter> adapter = std::make_shared<SimAdapter>(clock);
  std::shared_ptr<SimInprocBackend> backend = std::make_shared<SimInprocBackend>();
};
