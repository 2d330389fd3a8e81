#include "firmware/executive_path.h"

#include "firmware/chip_read_back.h"
#include "firmware/firmware_resource.h"
#include "firmware/update_rows.h"
#include "foundation/bytes.h"
#include "foundation/facts.h"
#include "foundation/format.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "foundation/resources.h"
#include "foundation/strings.h"
#include "foundation/textfile.h"
#include "foundation/tick.h"
#include "hexfile/hex_reader.h"
#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"

namespace {
constexpr uint32_t execHexBase = 0x1000000;
constexpr uint32_t execProgramBase = 0x800000;
constexpr uint32_t execImageSize = 0x10000;
constexpr uint32_t execMaxBytes = 8192;
constexpr int groupBytes = 12; // four instructions packed

void saveTemp(const QString &name, const QStringList &lines) {
  TXT_WriteFile(SYS_Facts().TempFolder + name, lines, TTextEncoding::Ansi);
}

// The boot loader row without its trailing erased bytes, in whole groups
// of four instructions.
QByteArray trimmedRow(QByteArray bytes, uint32_t rowBytes) {
  while (!bytes.isEmpty() && uint8_t(bytes.back()) == 0xFF)
    bytes.chop(1);
  if (bytes.size() < qsizetype(rowBytes)) {
    const qsizetype length = (bytes.size() + groupBytes - 1) / groupBytes * groupBytes;
    bytes = BYT_PadRight(bytes, char(0xFF), int(length));
  }
  return bytes;
}
} // namespace

TCHIP_CONNECTION FW_ConnectChip(bool useExecutive) {
  TCHIP_CONNECTION connection;
  const TPicIdentity id = PIC_Identify();
  if (PIC().curChip.devID == 0)
    return connection;
  connection.found = true;
  connection.executive = id.executive;
  connection.config = id.config;
  if (useExecutive && id.executive) {
    PIC_EnterEicsp();
    PIC_ExecVersion();
  }
  JOB_Log(QStringLiteral("cpu=<") + id.partName + QStringLiteral("> exec=<") +
          (id.executive ? QStringLiteral("True") : QStringLiteral("False")) + QStringLiteral("> config=<") +
          BYT_ToHex(id.config) + QLatin1Char('>'));
  return connection;
}

bool FW_ExecutiveRows(const QStringList &hexLines, QStringList &execRows) {
  QByteArray image(execImageSize, char(0xFF));
  QByteArray mask(execImageSize, char(0));
  uint32_t stored = 0, aLo = 0, aHi = 0;
  if (hLoadFromTSLHex(hexLines, image, &mask, execHexBase, execImageSize, execHexBase,
                      execHexBase + execImageSize - 1, stored, aLo, aHi, false) != 0)
    return false;
  if (UPD().debug)
    LOG_Write(
        QStringLiteral("EXEC a0=0x%1 a1=0x%2 size=<%3>").arg(PIC_Hex(aLo, 8), PIC_Hex(aHi, 8)).arg(stored));
  if (aLo != execHexBase || stored > execMaxBytes)
    return false;
  const int n = int(PIC().curChip.instPerRow);
  if (n <= 0)
    return false;
  QStringList lines;
  uint32_t address = execProgramBase;
  for (uint32_t offset = 0; offset < aHi - execHexBase;
       offset += 4 * uint32_t(n), address += 2 * uint32_t(n)) {
    const TImageRow row = PIC_ReadImageRow(image, int(offset), n);
    lines << QStringLiteral("0x") + PIC_Hex(address, 6) + QLatin1Char(':') +
                 (row.hasData ? BYT_ToHex(row.packed) : QString());
  }
  execRows << lines;
  if (SYS_Facts().Devl && !execRows.isEmpty())
    saveTemp(QStringLiteral("_executive_.txt"), QStringList{QStringLiteral("ExecutiveData")} + lines);
  return true;
}

bool FW_LoadExecutive(QStringList &execRows) {
  FW_InitResources();
  QStringList lines;
  if (!RES_LoadText(PIC_CatalogueEntry(2).execName, &lines))
    return false;
  return FW_ExecutiveRows(lines, execRows);
}

void FW_EraseExecutiveMemory(const TFLUSHY_CAPA &capa) {
  const uint32_t pageAdr = capa.rowAdr * capa.rowsPerPage;
  if (pageAdr == 0)
    return;
  for (uint32_t address = capa.execRowFirst * capa.rowAdr; address <= capa.execRowLast * capa.rowAdr;
       address += pageAdr) {
    if (UPD().debug)
      JOB_Log(QStringLiteral("ERASE_EXEC_0x") + PIC_Hex(address, 6));
    if (!PIC_ErasePageE(address))
      break;
  }
  UPD_Fail(PIC().err.cod, PIC().err.msg);
}

QStringList FW_ChipRowList(const QByteArray &image, const TFLUSHY_CAPA &capa, const QStringList &execRows) {
  QByteArray vector;
  BYT_AppendLE(vector, 2, capa.bootRowFirst * capa.rowAdr);
  BYT_AppendLE(vector, 1, 4);
  BYT_AppendLE(vector, 3, 0);
  QStringList rows{UPD_RowLine(0, BYT_PadRight(vector, char(0xFF), groupBytes))};
  for (uint32_t r = capa.bootRowFirst; r <= capa.bootRowLast; ++r) {
    const TImageRow row = PIC_ReadImageRow(image, int(r * capa.rowAdr * 2), BL_RowInstructions);
    if (!row.hasData)
      continue;
    const QByteArray bytes = trimmedRow(row.packed, capa.rowBytes);
    if (!bytes.isEmpty())
      rows << UPD_RowLine(r, bytes);
  }
  UPD_AppendExecutiveRows(rows, capa, execRows);
  return rows;
}

void FW_ProgramChip(const QByteArray &image, const TFLUSHY_CAPA &capa, const QStringList &execRows,
                    const QByteArray &configBytes, bool recovery, bool verify) {
  QStringList rows;
  if (UPD_Ok()) {
    rows = FW_ChipRowList(image, capa, execRows);
    if (SYS_Facts().Devl)
      saveTemp(QStringLiteral("_flushyDataXcsp_.txt"), rows);
  }
  if (UPD().debug)
    JOB_Log(QStringLiteral("flushyRowCnt=%1").arg(rows.size()));
  const int maximum = int(configBytes.size() + 2 * rows.size() + 1);
  PRG_Begin(QStringLiteral("RECOVER"), 0, maximum);
  int step = 0;

  PRG_Step(++step);
  if (UPD().debug)
    JOB_Log(QStringLiteral("ERASE_CHIP"));
  if (!(recovery ? PIC_ExecBulkErase() : PIC_BulkErase()))
    UPD_Fail(UPD_E_BULK_ERASE, QStringLiteral("EICSP BULK ERASE"));
  UPD_Fail(PIC().err.cod, PIC().err.msg);
  // A bulk erase leaves executive memory as it was: plain ICSP erases its
  // pages before programming rows over them.
  if (UPD_Ok() && !recovery && !execRows.isEmpty())
    FW_EraseExecutiveMemory(capa);

  // A failed row does not stop the others; only the user's stop does.
  const bool writeRows = UPD_Ok();
  for (qsizetype i = rows.size(); writeRows && i-- > 0;) {
    PRG_Step(++step);
    const uint32_t address = UPD_LineRow(rows[i]) * capa.rowAdr;
    const QByteArray bytes = UPD_LineBytes(rows[i]);
    if (UPD().debug)
      JOB_Log(QStringLiteral("prog 0x") + PIC_Hex(address, 6) + QLatin1Char(' ') + BYT_ToHex(bytes));
    const uint32_t t = SYS_GetTick();
    if (!(recovery ? PIC_ExecProgRow(address, bytes) : PIC_WriteRowE(address, bytes)))
      UPD_Fail(UPD_E_PROG_ROW, QStringLiteral("EICSP PROG 0x") + PIC_Hex(address, 6));
    if (UPD().debug)
      JOB_Log(QStringLiteral("WRITE_0x") + PIC_Hex(address, 6) + QLatin1Char(' ') +
              FMT_Duration(SYS_GetTick() - t, true));
    if (UPD().stopAsked) {
      UPD_GoOn();
      break;
    }
  }
  UPD_Fail(PIC().err.cod, PIC().err.msg);

  for (qsizetype i = 0; i < configBytes.size(); ++i) {
    PRG_Step(++step);
    const uint32_t address = PIC().curChip.confAddr + 2 * uint32_t(i);
    const uint8_t value = uint8_t(configBytes[i]);
    if (UPD().debug)
      LOG_Write(QStringLiteral("FUSE 0x") + PIC_Hex(address, 6) + QStringLiteral("=0x") + PIC_Hex(value, 2));
    if (recovery)
      PIC_ExecProgConfig(address, value);
    else
      PIC_WriteConfig(address, QByteArray(1, char(value)));
  }
  // Configuration bytes that failed are a failed run too.
  UPD_Fail(PIC().err.cod, PIC().err.msg);
  if (verify && UPD_Ok())
    FW_ReadBackChip(rows, capa, configBytes, recovery, step);
  PRG_End();
}
