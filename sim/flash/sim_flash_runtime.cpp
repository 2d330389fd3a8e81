#include "flash/sim_flash_runtime.h"

#include "pic24/pic24_diag.h"
#include "sim_firmware_image.h"

namespace {
constexpr uint32_t erased = 0xFFFFFF;
constexpr uint32_t gotoOpcode = 0x040000;
constexpr uint32_t bootAdrFirst = 0x800;
// A boot loader that hears no command within this time starts the
// application.
constexpr uint32_t hexWindow = 0x2100000;
} // namespace

SimFlashRuntime::SimFlashRuntime(SimInstrument &instrument, Pic24Target &chip,
                                 std::shared_ptr<SimClock> clock)
    : instrument_(instrument), chip_(chip), clock_(std::move(clock)) {
  instrument_.setRawReceiver([this](const QByteArray &bytes) { return take(bytes); });
  instrument_.setHandler(0x10, 0x0701, [this](const SimRequest &r) { return geometry(r); });
  instrument_.setHandler(0x10, 0x0703, [this](const SimRequest &r) { return erasePage(r); });
  instrument_.setHandler(0x10, 0x0704, [this](const SimRequest &r) { return writeRow(r); });
  instrument_.setHandler(0x10, 0x0705, [this](const SimRequest &r) { return enterLoader(r); });
}

SimFlashRuntime::~SimFlashRuntime() { instrument_.setRawReceiver({}); }

void SimFlashRuntime::drive(uint8_t outputs, uint8_t levels) {
  std::lock_guard lock(mutex_);
  if (faults_.pinsUnwired)
    return;
  const bool wasRunning = chip_.mode() == Pic24Target::Mode::Run;
  chip_.drive(outputs, levels);
  const bool running = chip_.mode() == Pic24Target::Mode::Run;
  if (!running) {
    state_ = State::Held;
    input_.clear();
  } else if (!wasRunning || state_ == State::Held) {
    restart();
  }
}

uint8_t SimFlashRuntime::sense() const {
  std::lock_guard lock(mutex_);
  return faults_.pinsUnwired ? 0 : chip_.sense();
}

uint8_t SimFlashRuntime::drivenByTarget() const { return chip_.drivenByTarget(); }

bool SimFlashRuntime::loadImage(const QStringList &hexLines) {
  std::map<uint32_t, uint8_t> bytes;
  if (!SIM_ReadHexBytes(hexLines, bytes))
    return false;
  std::lock_guard lock(mutex_);
  Pic24ProgramSpace &memory = chip_.memory();
  std::map<uint32_t, uint32_t> words;
  for (const auto &[address, byte] : bytes) {
    if (address >= hexWindow || address % 4 == 3)
      continue;
    auto [it, fresh] = words.try_emplace(address / 4, erased);
    const int shift = int(address % 4) * 8;
    it->second = (it->second & ~(0xFFu << shift)) | uint32_t(byte) << shift;
  }
  for (const auto &[word, value] : words) {
    const uint32_t address = word * 2;
    if (memory.isConfig(address))
      memory.programConfig(address, uint8_t(value));
    else
      memory.poke(address, value);
  }
  // An instrument that has been on for a while: past its boot loader.
  if (applicationValid())
    startApplication();
  else
    restart();
  return true;
}

void SimFlashRuntime::powerOn() {
  std::lock_guard lock(mutex_);
  restart();
}

SimFlashRuntime::State SimFlashRuntime::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void SimFlashRuntime::setFaults(const SimUpdateFaults &faults) {
  std::lock_guard lock(mutex_);
  faults_ = faults;
}

void SimFlashRuntime::setTiming(const SimTiming &timing) {
  std::lock_guard lock(mutex_);
  timing_ = timing;
  chip_.setClock(timing.enabled ? clock_ : nullptr);
}

int SimFlashRuntime::protocolErrors() const {
  std::lock_guard lock(mutex_);
  return protocolErrors_;
}

std::string SimFlashRuntime::firstProtocolError() const {
  std::lock_guard lock(mutex_);
  return firstProtocolError_;
}

int SimFlashRuntime::rowsWritten() const {
  std::lock_guard lock(mutex_);
  return rowsWritten_;
}

int SimFlashRuntime::bootStarts() const {
  std::lock_guard lock(mutex_);
  return bootStarts_;
}

int SimFlashRuntime::strayEraseBytes() const {
  std::lock_guard lock(mutex_);
  return strayEraseBytes_;
}

int SimFlashRuntime::strayBootBytes() const {
  std::lock_guard lock(mutex_);
  return strayBootBytes_;
}

void SimFlashRuntime::clearCounters() {
  std::lock_guard lock(mutex_);
  protocolErrors_ = 0;
  firstProtocolError_.clear();
  rowsWritten_ = 0;
  bootStarts_ = 0;
  strayBootBytes_ = 0;
  strayEraseBytes_ = 0;
}

uint32_t SimFlashRuntime::rowAdr() const { return chip_.part().rowInstr * 2; }

uint32_t SimFlashRuntime::rowCount() const { return chip_.part().flashInstr / chip_.part().rowInstr; }

void SimFlashRuntime::protocolError(const std::string &text) {
  if (protocolErrors_++ == 0)
    firstProtocolError_ = text;
}

// After a reset the PIC24 jumps through its reset vector: into the boot
// loader, which hands over to the application; a vector into an erased or
// half-written boot area runs nothing.
void SimFlashRuntime::restart() {
  input_.clear();
  const Pic24ProgramSpace &memory = chip_.memory();
  const bool intoBootLoader = memory.read(0) == (gotoOpcode | bootAdrFirst) && memory.read(2) == 0;
  if (intoBootLoader && bootAreaValid())
    startBootLoader();
  else if (!intoBootLoader && applicationValid())
    startApplication();
  else
    state_ = State::Dead;
}

void SimFlashRuntime::startBootLoader() {
  state_ = State::BootLoader;
  ++bootStarts_;
  bootCommanded_ = false;
  rowsAllowed_ = false;
  executiveErased_ = false;
  rowCommands_ = 0;
  busyUntilUs_ = 0;
  const SimReply start = message('A', faults_.bootLoaderVersion, 0, 0);
  instrument_.sendUnprompted(start.bytes, clock_->nowMs() + start.delayMs);
  bootDeadlineMs_ = clock_->nowMs() + faults_.bootWindowMs;
}

void SimFlashRuntime::startApplication() {
  if (!applicationValid()) {
    state_ = State::Dead;
    return;
  }
  state_ = State::Application;
  if (faults_.staleIdentity)
    return;
  // The running firmware reports the identity block of the image in flash.
  QByteArray text;
  const Pic24ProgramSpace &memory = chip_.memory();
  for (uint32_t address = 0; memory.isFlash(address); address += 2) {
    const uint32_t word = memory.read(address);
    if (word == erased)
      continue;
    text.append(char(word & 0xFF));
    text.append(char((word >> 8) & 0xFF));
  }
  const SimFirmwareTags tags = SIM_TagsFromText(text);
  SimIdentity identity = instrument_.identity();
  identity.vers = tags.version;
  if (!tags.sid.isEmpty())
    identity.sid = tags.sid;
  instrument_.setIdentity(identity);
}

bool SimFlashRuntime::bootAreaValid() const {
  const Pic24ProgramSpace &memory = chip_.memory();
  const uint32_t vector = memory.read(0);
  if (vector != (gotoOpcode | bootAdrFirst) || memory.read(2) != 0)
    return false;
  // Its first and last rows in place: an erased or half-written area never
  // starts.
  return memory.read(bootRowFirst * rowAdr()) != erased &&
         memory.read((bootRowLast + 1) * rowAdr() - 2) != erased;
}

// Row 0 goes last in a transfer: without it, the application is
// incomplete and the boot loader keeps waiting.
bool SimFlashRuntime::applicationValid() const {
  const Pic24ProgramSpace &memory = chip_.memory();
  bool rowZero = false;
  for (uint32_t address = 2 * vectorWords; address < rowAdr(); address += 2)
    rowZero = rowZero || memory.read(address) != erased;
  if (!rowZero)
    return false;
  for (uint32_t address = (bootRowLast + 1) * rowAdr(); memory.isFlash(address); address += 2)
    if (memory.read(address) != erased)
      return true;
  return false;
}

void SimFlashRuntime::writeResetVector() {
  chip_.memory().poke(0, gotoOpcode | bootAdrFirst);
  chip_.memory().poke(2, 0);
}

// Unpacks the packed row form: per pair of instructions low and middle byte
// of the first, its high byte, the second's high byte, its low and middle.
bool SimFlashRuntime::programPacked(uint32_t address, const QByteArray &packed, uint32_t keepWords) {
  Pic24ProgramSpace &memory = chip_.memory();
  const auto byte = [&packed](qsizetype i) { return uint32_t(uint8_t(packed[i])); };
  bool ok = true;
  for (qsizetype i = 0; i + 6 <= packed.size(); i += 6) {
    const uint32_t first = byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16;
    const uint32_t second = byte(i + 4) | byte(i + 5) << 8 | byte(i + 3) << 16;
    for (const uint32_t word : {first, second}) {
      if (keepWords > 0) {
        --keepWords;
        address += 2;
        continue;
      }
      const uint32_t old = memory.read(address);
      if ((old & word) != word) {
        protocolError("programmed over data at " + PIC24_Hex(address, 6));
        ok = false;
      }
      if (!memory.program(address, word))
        ok = false;
      address += 2;
    }
  }
  ++rowsWritten_;
  return ok;
}
