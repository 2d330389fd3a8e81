#pragma once
// The flash controller: NVMKEY unlock, NVMCON and the operations its NVMOP
// selects. The executive uses the same operations.
#include "pic24/pic24_diag.h"
#include "pic24/pic24_program_space.h"
#include "sim_clock.h"

#include <cstdint>
#include <memory>
#include <vector>

class Pic24Nvm {
public:
  static constexpr uint16_t WR = 0x8000;
  static constexpr uint16_t WREN = 0x4000;
  static constexpr uint16_t WRERR = 0x2000;
  static constexpr uint16_t ERASE = 0x0040;

  Pic24Nvm(const Pic24Part &part, Pic24ProgramSpace &memory, const Pic24Faults &faults, Pic24Diag &diag);

  void reset() { keyStep = 0, armedFor = 0; }
  void keyWrite(uint16_t value);
  // The unlock holds for the one instruction after the 0xAA write.
  void instructionDone() {
    if (armedFor > 0)
      --armedFor;
  }
  // A write to NVMCON; setting WR starts the selected operation on target.
  uint16_t control(uint16_t old, uint16_t value, uint32_t target);

  // With a clock, operations take the part's times: WR stays set until
  // the time has passed, and memory being erased or written reads as
  // nothing in particular. Without one they finish at once.
  void setClock(std::shared_ptr<SimClock> clock) { clock_ = std::move(clock); }
  bool busy() const;
  bool undefinedAt(uint32_t addr) const;
  // NVMCON as stored, with WR as the controller shows it now.
  uint16_t visible(uint16_t stored) const;
  // NVMCON read by an instruction. The cycle starts a moment after WR is
  // set: the first reading after the start still shows the state before.
  uint16_t instructionRead(uint16_t stored);

  // false when the operation failed (write fault or bad address).
  bool bulkErase();
  bool programWords(uint32_t addr, const std::vector<uint32_t> &words);
  bool programConfig(uint32_t addr, uint8_t value);

private:
  bool run(uint16_t nvmcon, uint32_t target);
  bool programLatches(uint32_t addr, size_t count);
  void disturb(uint32_t addr, size_t count);
  void occupy(int64_t us, uint32_t first, uint32_t end);

  const Pic24Part &part;
  Pic24ProgramSpace &memory;
  const Pic24Faults &faults;
  Pic24Diag &diag;
  int keyStep = 0;
  int armedFor = 0;
  bool disturbArmed = false;
  std::shared_ptr<SimClock> clock_;
  int64_t busyUntilUs = 0;
  uint32_t busyFirst = 0, busyEnd = 0;
  bool staleRead = false;
};
