#include "firmware/chip_read_back.h"
#include "firmware/update_estimate.h"
#include "firmware/update_run.h"

#include "foundation/job.h"
#include "foundation/log.h"
#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"

#include <algorithm>
#include <vector>

namespace {
constexpr uint32_t configMask = 0xFF;
constexpr uint32_t wordMask = 0xFFFFFF;

std::vector<uint32_t> readCode(uint32_t address, int count, bool viaExecutive) {
  return viaExecutive ? PIC_ExecReadCode(address, count) : PIC_ReadCode(address, count);
}

// False after recording the first difference, or a read that failed.
bool matches(uint32_t address, const std::vector<uint32_t> &wrote, bool viaExecutive, uint32_t mask,
             TUpdateRun &run) {
  const std::vector<uint32_t> read = readCode(address, int(wrote.size()), viaExecutive);
  if (read.size() != wrote.size()) {
    run.takeIcspError();
    run.fail(UPD_E_VERIFY, QStringLiteral("VERIFY READ FAILED 0x") + PIC_Hex(address, 6));
    return false;
  }
  for (size_t i = 0; i < wrote.size(); ++i) {
    if ((wrote[i] & mask) == (read[i] & mask))
      continue;
    const uint32_t at = address + 2 * uint32_t(i);
    const int digits = mask == configMask ? 2 : 6;
    run.fail(UPD_E_VERIFY,
             QStringLiteral("VERIFY FAILED 0x%1 wrote=0x%2 read=0x%3")
                 .arg(PIC_Hex(at, 6), PIC_Hex(wrote[i] & mask, digits), PIC_Hex(read[i] & mask, digits)));
    return false;
  }
  return true;
}
} // namespace

bool FW_ReadBackRows(const TUpdateRows &rows, uint32_t rowAdr, bool viaExecutive, int &step,
                     TUpdateRun &run) {
  run.enterStage(TUpdStage::Verify, int(rows.size()));
  for (const TUpdateRow &row : rows) {
    if (!run.goOn())
      return false;
    PRG_Step(++step);
    const uint32_t address = row.row * rowAdr;
    if (run.debug)
      JOB_Log(QStringLiteral("READ_0x") + PIC_Hex(address, 6));
    if (!matches(address, PIC_UnpackRow(row.packed), viaExecutive, wordMask, run))
      return false;
    run.progress().workDone += UPD_RowReadTransfers(row, viaExecutive);
    ++run.progress().rowsVerified;
  }
  return true;
}

bool FW_ReadBackConfig(const QByteArray &configBytes, bool viaExecutive, TUpdateRun &run) {
  const qsizetype written = std::min<qsizetype>(configBytes.size(), qsizetype(PIC().curChip.confRegs));
  std::vector<uint32_t> config;
  for (qsizetype i = 0; i < written; ++i)
    config.push_back(uint8_t(configBytes[i]));
  return config.empty() || matches(PIC().curChip.confAddr, config, viaExecutive, configMask, run);
}
