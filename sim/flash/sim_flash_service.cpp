// The running firmware's flash service: command 0x10 with the geometry
// query, page erase, row write and the jump into the boot loader.
#include "flash/sim_flash_runtime.h"

#include "foundation/bytes.h"

namespace {
constexpr uint16_t serviceCapa = 0x0417;
constexpr uint32_t bootAdrFirst = 0x800;
constexpr uint32_t bootAdrLast = 0xFFF;
constexpr uint32_t statusOk = 1;
} // namespace

std::optional<QByteArray> SimFlashRuntime::geometry(const SimRequest &request) {
  std::lock_guard lock(mutex_);
  if (faults_.serviceSilent)
    return std::nullopt;
  QByteArray body = request.body;
  if (faults_.geometryLost && BYT_TakeLE(body, 2) == 1)
    return QByteArray(26, 0);
  const Pic24Part &part = chip_.part();
  QByteArray reply;
  BYT_AppendLE(reply, 2, faults_.capaZero ? 0 : serviceCapa);
  BYT_AppendLE(reply, 4, bootAdrFirst);
  BYT_AppendLE(reply, 4, bootAdrLast);
  BYT_AppendLE(reply, 2, bootRowFirst);
  BYT_AppendLE(reply, 2, bootRowLast);
  BYT_AppendLE(reply, 2, part.pageRows);
  BYT_AppendLE(reply, 2, part.rowInstr * 3);
  BYT_AppendLE(reply, 2, rowAdr());
  BYT_AppendLE(reply, 2, rowCount());
  BYT_AppendLE(reply, 2, execRowFirst);
  BYT_AppendLE(reply, 2, execRowFirst + part.execInstr / part.rowInstr - 1);
  return reply;
}

std::optional<QByteArray> SimFlashRuntime::erasePage(const SimRequest &request) {
  std::lock_guard lock(mutex_);
  if (faults_.serviceHangs)
    return std::nullopt;
  QByteArray body = request.body;
  const uint32_t address = BYT_TakeLE(body, 4);
  const bool ok = !faults_.eraseFails && chip_.memory().isFlash(address);
  if (ok)
    chip_.memory().erasePage(address);
  return BYT_FromLE(2, ok ? statusOk : 0);
}

std::optional<QByteArray> SimFlashRuntime::writeRow(const SimRequest &request) {
  std::lock_guard lock(mutex_);
  if (faults_.serviceHangs)
    return std::nullopt;
  QByteArray body = request.body;
  const uint32_t address = BYT_TakeLE(body, 4);
  const bool fits = address % rowAdr() == 0 && chip_.memory().isFlash(address) &&
                    body.size() == qsizetype(chip_.part().rowInstr * 3);
  if (!fits)
    protocolError("flash service row at 0x" + std::to_string(address) + " with " +
                  std::to_string(body.size()) + " bytes");
  const bool ok = fits && !faults_.writeFails && programPacked(address, body);
  return BYT_FromLE(2, ok ? statusOk : 0);
}

std::optional<QByteArray> SimFlashRuntime::enterLoader(const SimRequest &) {
  std::lock_guard lock(mutex_);
  // The firmware jumps into whatever the boot area now holds.
  if (bootAreaValid())
    startBootLoader();
  else
    state_ = State::Dead;
  return std::nullopt;
}
