#pragma once
// The update driven end to end against the simulated instrument inside the
// test process: the tool's port on an in-process adapter, a PIC24 behind
// its CBUS pins and the flash runtime that the flash service, the boot
// loader and ICSP all write. The clock moves 1 ms at every look, so
// time-outs pass without waiting.
#include "device/frame_protocol.h"
#include "device/panel_state.h"
#include "firmware/firmware_resource.h"
#include "firmware/firmware_selection.h"
#include "firmware/update_firmware.h"
#include "firmware/update_state.h"
#include "firmware_files.h"
#include "flash/sim_flash_runtime.h"
#include "foundation/facts.h"
#include "foundation/job.h"
#include "foundation/resources.h"
#include "foundation/settings.h"
#include "foundation/shell.h"
#include "foundation/tick.h"
#include "icsp/pic_state.h"
#include "inproc/sim_inproc_backend.h"
#include "pic24/pic24_target.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/ser_obj.h"
#include "sim_firmware_image.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Presses OK as soon as a job shows it; keeps memo lines and sounds.
class TUpdateShell : public TShell {
public:
  void pumpMessages() override {
    if (onPump)
      onPump();
  }
  void errorBox(const QString &) override {}
  void jobLine(const QString &text) override {
    lines << text;
    if (onLine)
      onLine(text);
  }
  void busyChanged(TBusyPhase phase) override {
    if (phase == TBusyPhase::Finishing)
      UI_SetAbortFlag();
  }
  void playSound(int index) override { sounds.push_back(index); }
  void progressChanged(int maximum, int position) override {
    if (onProgress)
      onProgress(maximum, position);
  }

  QStringList lines;
  std::function<void(int, int)> onProgress;
  std::vector<int> sounds;
  std::function<void()> onPump;
  std::function<void(const QString &)> onLine;
};

class TUpdateFixture : public ::testing::Test {
protected:
  void SetUp() override {
    qunsetenv("KORVANITE_VIRTUAL_ADAPTERS");
    ASSERT_TRUE(dir.isValid());
    SYS_ResetForTests();
    SYS_Startup(dir.filePath(QStringLiteral("Korvanite")));
    SER_Reset();
    DEV_ResetState();
    PIC_Reset();
    JOB_ResetForTests();
    FW_ResetSelectionForTests();
    PANEL_ResetForTests();
    SHELL_Install(&shell);
    SYS_SetTickSource([clock = clock] {
      clock->advance(1);
      return uint32_t(clock->nowMs());
    });
    adapter->setPinTarget(&runtime);
    plugIn();
    ASSERT_TRUE(runtime.loadImage(FW_TestImage("G01.04")));
    ASSERT_TRUE(
        SER().serOpen(QStringLiteral("USB:[SIM48001]"), 0, 500000, 8, 1, 0, DEV_LinkReadTimeoutMs, 1, 1));
    PIC_Setup(&SER(), 0, 1, 2, 3, 0, 0);
    select(FW_TestImage("G01.05"));
  }
  void TearDown() override {
    FTDI_UnregisterBackend(backend);
    SER_Reset();
    PIC_Reset();
    SHELL_Install(nullptr);
    SYS_SetTickSource({});
    FW_ResetSelectionForTests();
    DEV_ResetState();
    JOB_ResetForTests();
    SYS_ResetForTests();
  }

  // Puts the adapter where the tool looks for it: the in-process backend.
  virtual void plugIn() {
    backend->add(adapter);
    FTDI_RegisterBackend(backend);
  }
  void select(const QStringList &lines) {
    image = lines;
    FW_Selection().fwLines = lines;
    FW_Selection().fwFile = QStringLiteral("firmware.txt");
  }
  void setFlash(const char *key, const char *value) {
    CFG_WriteValue(QStringLiteral("Flash"), QString::fromLatin1(key), QString::fromLatin1(value));
  }
  // Flash erased, no executive: a part that never ran.
  void blankPart() {
    chip.memory().eraseFlash();
    for (uint32_t a = 0x800000; chip.memory().isExec(a); a += 2)
      chip.memory().poke(a, 0xFFFFFF);
    runtime.powerOn();
  }

  // The image's word at a program address, as the simulator reads HEX (not
  // the tool's reader: a misreading both share would pass unseen).
  static uint32_t wordOf(const std::map<uint32_t, uint8_t> &bytes, uint32_t address) {
    uint32_t word = 0;
    for (uint32_t i = 0; i < 3; ++i) {
      const auto it = bytes.find(2 * address + i);
      word |= uint32_t(it == bytes.end() ? 0xFF : it->second) << (8 * i);
    }
    return word;
  }
  // Every program word and configuration byte of the part against the
  // image; the first difference, empty when there is none.
  std::string differenceFromImage() {
    std::map<uint32_t, uint8_t> bytes;
    if (!SIM_ReadHexBytes(image, bytes))
      return "image does not load";
    Pic24ProgramSpace &memory = chip.memory();
    for (uint32_t a = 0; memory.isFlash(a); a += 2) {
      const uint32_t want = wordOf(bytes, a);
      if (memory.read(a) != want)
        return "word at " + std::to_string(a) + " is " + std::to_string(memory.read(a)) + ", image " +
               std::to_string(want);
    }
    for (uint32_t k = 0; k < 8; ++k)
      if (memory.config(k) != (wordOf(bytes, 0xF80004 + 2 * k) & 0xFF))
        return "configuration byte " + std::to_string(k);
    return {};
  }
  // Executive memory against the executive the tool carries.
  std::string differenceFromExecutive() {
    FW_InitResources();
    QStringList lines;
    std::map<uint32_t, uint8_t> bytes;
    if (!RES_LoadText(QStringLiteral("RIPE_10_000031"), &lines) || !SIM_ReadHexBytes(lines, bytes))
      return "no executive image";
    for (uint32_t a = 0x800000; chip.memory().isExec(a); a += 2)
      if (chip.memory().read(a) != wordOf(bytes, a))
        return "executive word at " + std::to_string(a);
    return {};
  }
  bool executiveInstalled() { return chip.executive().installed(); }
  // A run with the settings as they stand, its progress and stop in control.
  TUPD_RESULT update() { return updateFirmware(UPD_ReadOptions(), &control); }
  bool memoHas(const QString &line) const { return shell.lines.contains(line); }
  int lastSound() const { return shell.sounds.empty() ? -1 : shell.sounds.back(); }

  QTemporaryDir dir;
  TUpdateShell shell;
  TUpdateControl control;
  QStringList image;
  std::shared_ptr<SimClock> clock = SimClock::manual(100000);
  std::shared_ptr<SimAdapter> adapter = std::make_shared<SimAdapter>(clock);
  std::shared_ptr<SimInprocBackend> backend = std::make_shared<SimInprocBackend>();
  Pic24Target chip{PIC24_EP512GP806()};
  SimFlashRuntime runtime{adapter->instrument(), chip, clock};
};
