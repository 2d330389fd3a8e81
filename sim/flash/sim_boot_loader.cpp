// The boot loader's byte protocol: one letter and a big-endian 16-bit
// number from the host, some with data; three-byte messages back.
#include "flash/sim_flash_runtime.h"

#include "pic24/pic24_diag.h"

#include <algorithm>

namespace {
constexpr int commandBytes = 3;
constexpr int messageBytes = 3;
constexpr uint32_t erased = 0xFFFFFF;
constexpr uint32_t execBase = 0x800000;

uint16_t be16(const QByteArray &bytes, qsizetype at) {
  return uint16_t(uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1]));
}
} // namespace

std::optional<std::vector<SimReply>> SimFlashRuntime::take(const QByteArray &bytes) {
  std::lock_guard lock(mutex_);
  if (state_ == State::BootLoader && !bootCommanded_ && clock_->nowMs() >= bootDeadlineMs_ &&
      applicationValid())
    startApplication();
  switch (state_) {
  case State::Application: return std::nullopt;
  case State::BootLoader: return bootLoaderBytes(bytes);
  case State::Held:
  case State::Dead: break;
  }
  return std::vector<SimReply>{};
}

SimReply SimFlashRuntime::message(char letter, uint16_t value, int inBytes, int operationUs) {
  QByteArray bytes;
  bytes.append(letter);
  bytes.append(char(value >> 8));
  bytes.append(char(value & 0xFF));
  if (!timing_.enabled)
    return {bytes, 0};
  // Stop and wait on a timeline in microseconds: the command's bytes on the
  // wire, the flash operation, the message back.
  const int64_t nowUs = clock_->nowMs() * 1000;
  const int64_t usPerByte = 10 * 1000000 / timing_.baud;
  const int64_t startUs = std::max(nowUs, busyUntilUs_);
  busyUntilUs_ = startUs + inBytes * usPerByte + operationUs;
  const int64_t dueUs = busyUntilUs_ + messageBytes * usPerByte;
  // Rounded up: the adapter hands bytes over on whole milliseconds.
  return {bytes, int((dueUs - nowUs + 999) / 1000)};
}

std::vector<SimReply> SimFlashRuntime::bootLoaderBytes(const QByteArray &bytes) {
  input_.append(bytes);
  std::vector<SimReply> replies;
  while (bootCommand(replies)) {
  }
  return replies;
}

// Handles the command at the head of the input; false when it is not
// complete yet.
bool SimFlashRuntime::bootCommand(std::vector<SimReply> &replies) {
  if (input_.size() < commandBytes)
    return false;
  const char letter = input_[0];
  // Such a boot loader waits for its erase and skips anything else, byte
  // by byte, until its window ends.
  if (!bootCommanded_ && faults_.bootWindowOnlyErase && letter != 'e') {
    input_.remove(0, 1);
    ++strayBootBytes_;
    return true;
  }
  const uint16_t value = be16(input_, 1);
  qsizetype length = commandBytes;
  if (letter == 'p')
    length += chip_.part().rowInstr * 3;
  else if (letter == 'f')
    length += value;
  if (letter == 'p' && input_.size() >= commandBytes) {
    // Faults act once on the whole command as it crosses the wire.
    const int row = rowCommands_ + 1;
    if (row == faults_.unplugAt) {
      instrument_.requestUnplug();
      input_.clear();
      return false;
    }
    if (row == faults_.dropByteAt && input_.size() >= length) {
      input_.remove(length / 2, 1);
      ++rowCommands_;
      return false;
    }
    if (row == faults_.flipDataAt && input_.size() >= length) {
      // The boot loader's protocol has no checksum: the row is written as
      // it arrives.
      input_[length / 2] = char(input_[length / 2] ^ 0x10);
    }
    if (row == faults_.corruptAt) {
      input_[0] = char(letter ^ 0x20);
      ++rowCommands_;
      return bootCommand(replies);
    }
  }
  if (input_.size() < length)
    return false;
  const QByteArray command = input_.left(length);
  input_.remove(0, length);
  const bool known = QByteArray("eipfb").contains(letter);
  bootCommanded_ = bootCommanded_ || known;
  switch (letter) {
  case 'e': bootErase(value == 1, replies); break;
  case 'i':
    if (!executiveErased_ && value != 0)
      protocolError("init with argument " + std::to_string(value));
    rowsAllowed_ = true;
    replies.push_back(message('I', 0, commandBytes, 0));
    break;
  case 'p':
    ++rowCommands_;
    bootProgram(value, command.mid(commandBytes), replies);
    break;
  case 'f': bootFuses(command.mid(commandBytes), replies); break;
  case 'b':
    replies.push_back(message('B', 0, commandBytes, 0));
    startApplication();
    break;
  default:
    // Out of step: the rest of what came is no command either. Before its
    // first command the boot loader hears the link check and ignores it.
    if (bootCommanded_)
      protocolError(std::string("unknown boot loader command ") + PIC24_Hex(uint8_t(letter), 2));
    else
      strayBootBytes_ += int(input_.size()), strayEraseBytes_ += int(input_.count('e'));
    input_.clear();
    return state_ == State::BootLoader;
  }
  return state_ == State::BootLoader;
}

void SimFlashRuntime::bootErase(bool withExecutive, std::vector<SimReply> &replies) {
  if (faults_.bootEraseHangs)
    return;
  Pic24ProgramSpace &memory = chip_.memory();
  const uint32_t pageAdr = rowAdr() * chip_.part().pageRows;
  const uint32_t pages = rowCount() / chip_.part().pageRows;
  int inBytes = commandBytes;
  int told = 0;
  for (uint32_t page = 0; page < pages; ++page) {
    // The boot loader never erases itself.
    if (page == bootRowFirst / chip_.part().pageRows)
      continue;
    memory.erasePage(page * pageAdr);
    // The boot loader keeps the reset vector pointing at itself.
    if (page == 0)
      writeResetVector();
    if (faults_.eraseMessages >= 0)
      continue;
    replies.push_back(message('E', uint16_t(page), inBytes, timing_.pageEraseUs));
    inBytes = 0;
  }
  for (; told < faults_.eraseMessages; ++told)
    replies.push_back(message('E', uint16_t(told), told == 0 ? commandBytes : 0, timing_.pageEraseUs));
  if (withExecutive)
    for (uint32_t address = execBase; memory.isExec(address); address += 2)
      memory.poke(address, erased);
  if (withExecutive && faults_.eraseReportsExecutive && faults_.eraseMessages < 0)
    for (uint32_t page = 0; page < chip_.part().execInstr / chip_.part().rowInstr / chip_.part().pageRows;
         ++page)
      replies.push_back(
          message('E', uint16_t(execRowFirst / chip_.part().pageRows + page), inBytes, timing_.pageEraseUs));
  executiveErased_ = withExecutive;
  replies.push_back(message('X', 0, 0, 0));
}

void SimFlashRuntime::bootProgram(uint32_t row, const QByteArray &packed, std::vector<SimReply> &replies) {
  if (!rowsAllowed_)
    protocolError("row before init");
  const bool executiveRow = row >= execRowFirst;
  if (row >= bootRowFirst && row <= bootRowLast)
    protocolError("row " + std::to_string(row) + " in the boot loader's own area");
  else if (executiveRow && !executiveErased_)
    protocolError("executive row " + std::to_string(row) + " without executive erase");
  else if (!chip_.memory().isFlash(row * rowAdr()) && !chip_.memory().isExec(row * rowAdr()))
    protocolError("row " + std::to_string(row) + " outside memory");
  else
    programPacked(row * rowAdr(), packed, row == 0 ? vectorWords : 0);
  if (rowCommands_ == faults_.rowHangsAt || (row == 0 && faults_.rowZeroHangs) ||
      (faults_.silentFrom > 0 && rowCommands_ >= faults_.silentFrom))
    return;
  if (rowCommands_ == faults_.leavesAfter) {
    replies.push_back(message('B', 0, commandBytes + int(packed.size()), timing_.rowWriteUs));
    startApplication();
    return;
  }
  const uint32_t answered = rowCommands_ == faults_.wrongRowAt ? row + 1 : row;
  const char letter = rowCommands_ == faults_.replyCorruptAt ? char('P' ^ 0x5A) : 'P';
  replies.push_back(
      message(letter, uint16_t(answered), commandBytes + int(packed.size()), timing_.rowWriteUs));
  if (rowCommands_ == faults_.replyRepeatedAt)
    replies.push_back(message('P', uint16_t(answered), 0, 0));
}

void SimFlashRuntime::bootFuses(const QByteArray &values, std::vector<SimReply> &replies) {
  Pic24ProgramSpace &memory = chip_.memory();
  for (qsizetype i = 0; i < values.size(); ++i)
    if (!memory.programConfig(chip_.part().configAddr + 2 * uint32_t(i), uint8_t(values[i])))
      protocolError("configuration byte " + std::to_string(i) + " outside the part");
  const auto count = uint16_t(values.size() - (faults_.wrongFuseCount ? 1 : 0));
  replies.push_back(message('F', count, commandBytes + int(values.size()), 0));
}
