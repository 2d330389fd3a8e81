#pragma once
// A PIC24 behind the adapter's CBUS pins. It takes the ICSP and enhanced
// ICSP entry keys while reset is held, decodes SIX and REGOUT (bits sampled
// on the rising edge of PGC, least significant first) and runs the words on
// its CPU model; in enhanced ICSP it exchanges the executive's command
// packets (most significant bit first). Bits it sends appear on PGD at the
// rising edge of PGC, for the host to read while PGC is high.
#include "pic24/pic24_cpu.h"
#include "pic24/pic24_executive.h"
#include "sim_pin_target.h"

#include <cstdint>
#include <vector>

class Pic24Target : public SimPinTarget {
public:
  enum class Mode { Run, Reset, Icsp, Eicsp };

  explicit Pic24Target(const Pic24Part &part);

  void drive(uint8_t outputs, uint8_t levels) override;
  uint8_t sense() const override;
  uint8_t drivenByTarget() const override;

  const Pic24Part &part() const { return chip; }
  // The ID word reads another part's ID: a board fitted with another part.
  void answerDeviceId(uint16_t id) { chip.devId = id; }
  Pic24ProgramSpace &memory() { return space; }
  Pic24Faults &faults() { return faultSwitches; }
  Pic24Executive &executive() { return exec; }
  // NVM operations take the part's times on this clock; none: at once.
  void setClock(std::shared_ptr<SimClock> clock) { nvm.setClock(std::move(clock)); }
  bool nvmBusy() const { return nvm.busy(); }
  const Pic24Cpu &cpu() const { return core; }
  const Pic24Diag &diag() const { return problems; }
  void clearDiag() { problems.clear(); }

  Mode mode() const { return state; }
  int icspEntries() const { return entries; }
  int sixCount() const { return sixes; }
  int execCommands() const { return commands; }

private:
  enum class Phase { Skip, Control, Six, RegOutIdle, RegOutData, Receive, Respond, Hung };

  void enterReset();
  void leaveReset();
  void risingEdge(int pgd);
  void fallingEdge();
  void icspBit(int pgd);
  void eicspBit(int pgd);
  void present(int bit);
  void release() { drivingPgd = false; }
  // The executive holds PGD high until the operation behind its answer is done.
  bool executiveBusy() const {
    return state == Mode::Eicsp && phase == Phase::Respond && bits == 0 && nvm.busy();
  }

  Pic24Part chip;
  Pic24Faults faultSwitches;
  Pic24Diag problems;
  Pic24ProgramSpace space;
  Pic24Nvm nvm;
  Pic24Cpu core;
  Pic24Executive exec;

  Mode state = Mode::Run;
  Phase phase = Phase::Control;
  uint8_t hostOutputs = 0;
  uint8_t hostLevels = 0;
  uint32_t shift = 0;
  int bits = 0;
  int target = 0;
  bool drivingPgd = false;
  int pgdOut = 0;
  bool releaseOnFall = false;
  std::vector<uint16_t> packet;
  std::vector<uint16_t> response;
  int entries = 0;
  int sixes = 0;
  int commands = 0;
};
