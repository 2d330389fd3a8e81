#include "firmware/firmware_read_part.h"

#include "firmware/firmware_read_codes.h"
#include "firmware/update_run.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "icsp/chip_catalogue.h"
#include "icsp/pic_crc.h"
#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"

#include <algorithm>

namespace {
constexpr uint32_t erasedWord = 0xFFFFFF;

QString rangeText(uint32_t address, uint32_t count) {
  return QStringLiteral("0x%1-0x%2").arg(PIC_Hex(address, 6), PIC_Hex(address + 2 * count - 2, 6));
}

bool fail(TUpdateRun &run, const QString &what) {
  const QString why = PIC_Ok() ? QStringLiteral("the executive's answer is short") : PIC_ErrorText();
  run.fail(FW_E_READ, QStringLiteral("READ FAILED ") + what + QStringLiteral(": ") + why);
  return false;
}

// The page is erased when the executive's CRC of it is an erased page's.
// Nothing cheaper tells erased flash from data without reading it.
bool pageErased(uint32_t address, uint32_t count, bool &erased, TUpdateRun &run) {
  uint16_t crc = 0;
  if (!PIC_ExecCrc(address, count, crc))
    return fail(run, QStringLiteral("CRC ") + rangeText(address, count));
  erased = crc == PIC_ImageCrc({}, 0, address, count);
  return true;
}

bool readRow(uint32_t row, const TFLUSHY_CAPA &capa, TFirmwareContent &content, TReadTally &tally,
             TUpdateRun &run) {
  const uint32_t address = row * capa.rowAdr;
  const int count = int(capa.rowAdr / 2);
  if (run.debug)
    JOB_Log(QStringLiteral("READ_0x") + PIC_Hex(address, 6));
  std::vector<uint32_t> words = PIC_ExecReadCode(address, count);
  if (int(words.size()) != count)
    return fail(run, rangeText(address, uint32_t(count)));
  ++tally.rowsRead;
  if (std::all_of(words.begin(), words.end(), [](uint32_t w) { return w == erasedWord; }))
    return true;
  ++tally.rowsWithData;
  content.rows[row] = std::move(words);
  return true;
}
} // namespace

bool FW_ReadGoOn(TUpdateRun &run) {
  if (JOB_StopAsked() && run.ok())
    run.fail(UPD_E_STOPPED, QStringLiteral("STOPPED BY USER"));
  return run.goOn();
}

bool FW_ReadPartRows(uint32_t firstRow, uint32_t rowCount, const TFLUSHY_CAPA &capa,
                     TFirmwareContent &content, TReadTally &tally, TUpdateRun &run) {
  const uint32_t rowsPerPage = std::max<uint32_t>(capa.rowsPerPage, 1);
  const int pages = int((rowCount + rowsPerPage - 1) / rowsPerPage);
  run.enterStage(TUpdStage::Rows, pages);
  PRG_Begin(QStringLiteral("READ"), 0, pages);
  bool ok = true;
  for (int page = 0; ok && page < pages; ++page) {
    const uint32_t first = firstRow + uint32_t(page) * rowsPerPage;
    const uint32_t rows = std::min(rowsPerPage, firstRow + rowCount - first);
    bool erased = false;
    ok = FW_ReadGoOn(run) && pageErased(first * capa.rowAdr, rows * capa.rowAdr / 2, erased, run);
    if (ok && erased)
      ++tally.pagesErased;
    for (uint32_t row = first; ok && !erased && row < first + rows; ++row)
      ok = FW_ReadGoOn(run) && readRow(row, capa, content, tally, run);
    PRG_Step(page + 1);
  }
  PRG_End();
  return ok;
}

bool FW_ReadPartConfig(const TCHIP_DATA &part, TFirmwareContent &content, TUpdateRun &run) {
  const std::vector<uint32_t> words = PIC_ExecReadCode(part.confAddr, int(part.confRegs));
  if (words.size() != part.confRegs)
    return fail(run, QStringLiteral("CONFIGURATION ") + rangeText(part.confAddr, part.confRegs));
  content.configBytes.clear();
  for (const uint32_t word : words)
    content.configBytes.append(char(word & 0xFF));
  return true;
}
