#include "firmware/executive_path.h"

#include "firmware/chip_read_back.h"
#include "firmware/executive_start.h"
#include "firmware/firmware_resource.h"
#include "firmware/update_estimate.h"
#include "foundation/bytes.h"
#include "foundation/facts.h"
#include "foundation/format.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "foundation/resources.h"
#include "foundation/settings.h"
#include "foundation/textfile.h"
#include "foundation/tick.h"
#include "hexfile/hex_reader.h"
#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"

#include <algorithm>

namespace {
constexpr uint32_t execHexBase = 0x1000000;
constexpr uint32_t execProgramBase = 0x800000;
constexpr uint32_t execImageSize = 0x10000;
constexpr uint32_t execMaxBytes = 8192;
// Microchip's executive for this family carries its application ID 0xDD
// at 0x800FF0.
constexpr uint32_t execAppIdAddress = 0x800FF0;
constexpr uint32_t execAppId = 0xDD;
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

uint32_t wordAt(const QByteArray &image, uint32_t offset) {
  return uint8_t(image[offset]) | uint32_t(uint8_t(image[offset + 1])) << 8 |
         uint32_t(uint8_t(image[offset + 2])) << 16;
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

QString TEXECUTIVE_SOURCE::description() const {
  if (!file.isEmpty())
    return QStringLiteral("file ") + file;
  return testImage ? QStringLiteral("embedded test image (stand-in)") : QStringLiteral("embedded");
}

TEXECUTIVE_SOURCE FW_ExecutiveSource() {
  TEXECUTIVE_SOURCE source;
  source.file = CFG_ReadValue(QStringLiteral("Flash"), QStringLiteral("ExecutiveFile"), QString());
  source.testImage = source.file.isEmpty() && FW_EmbeddedExecutiveIsTestImage();
  return source;
}

bool FW_ExecutiveRows(const QStringList &hexLines, int instructionsPerRow, TUpdateRows &rows) {
  QByteArray image(execImageSize, char(0xFF));
  QByteArray mask(execImageSize, char(0));
  uint32_t stored = 0, aLo = 0, aHi = 0;
  if (hLoadFromTSLHex(hexLines, image, &mask, execHexBase, execImageSize, execHexBase,
                      execHexBase + execImageSize - 1, stored, aLo, aHi, false) != 0)
    return false;
  if (UPD().debug)
    LOG_Write(
        QStringLiteral("EXEC a0=0x%1 a1=0x%2 size=<%3>").arg(PIC_Hex(aLo, 8), PIC_Hex(aHi, 8)).arg(stored));
  const uint32_t appIdOffset = 2 * (execAppIdAddress - execProgramBase);
  if (aLo != execHexBase || stored > execMaxBytes || instructionsPerRow <= 0 ||
      (wordAt(image, appIdOffset) & 0xFFFF) != execAppId)
    return false;
  const auto n = uint32_t(instructionsPerRow);
  TUpdateRows cut;
  for (uint32_t offset = 0; offset < aHi - execHexBase; offset += 4 * n) {
    const uint32_t row = (execProgramBase + offset / 2) / (2 * n);
    const TImageRow part = PIC_ReadImageRow(image, int(offset), int(n));
    if (part.hasData)
      cut.push_back({row, part.packed});
  }
  if (SYS_Facts().Devl && !cut.empty())
    saveTemp(QStringLiteral("_executive_.txt"),
             QStringList{QStringLiteral("ExecutiveData")} + UPD_RowTexts(cut));
  rows.insert(rows.end(), cut.begin(), cut.end());
  return true;
}

bool FW_LoadExecutive(const TCHIP_DATA &part, TUpdateRows &rows) {
  const TEXECUTIVE_SOURCE source = FW_ExecutiveSource();
  QStringList lines;
  if (!source.file.isEmpty()) {
    QString why;
    if (!TXT_ReadFile(source.file, lines, nullptr, TXT_MaxTextBytes, &why)) {
      JOB_Log(QStringLiteral("executive file \"%1\": %2").arg(source.file, why));
      return false;
    }
  } else {
    FW_InitResources();
    if (!RES_LoadText(part.execName, &lines))
      return false;
  }
  if (FW_ExecutiveRows(lines, int(part.instPerRow), rows))
    return true;
  JOB_Log(QStringLiteral("no programming executive for %1 in %2").arg(part.name, source.description()));
  return false;
}

void FW_EraseExecutiveMemory(const TFLUSHY_CAPA &capa) {
  const uint32_t pageAdr = capa.rowAdr * capa.rowsPerPage;
  if (pageAdr == 0)
    return;
  for (uint32_t address = capa.execRowFirst * capa.rowAdr; address <= capa.execRowLast * capa.rowAdr;
       address += pageAdr) {
    if (UPD().debug)
      JOB_Log(QStringLiteral("ERASE_EXEC_0x") + PIC_Hex(address, 6));
    if (!PIC_ErasePage(address))
      break;
  }
  UPD_Fail(PIC().err.cod, PIC().err.msg);
}

TUpdateRows FW_ChipRowList(const QByteArray &image, const TFLUSHY_CAPA &capa, const TUpdateRows &executive) {
  QByteArray vector;
  BYT_AppendLE(vector, 2, capa.bootRowFirst * capa.rowAdr);
  BYT_AppendLE(vector, 1, 4);
  BYT_AppendLE(vector, 3, 0);
  TUpdateRows rows{{0, BYT_PadRight(vector, char(0xFF), groupBytes)}};
  for (uint32_t r = capa.bootRowFirst; r <= capa.bootRowLast; ++r) {
    const auto row = UPD_CutRow(image, r, capa.rowAdr, BL_RowInstructions);
    if (!row)
      continue;
    const QByteArray bytes = trimmedRow(row->packed, capa.rowBytes);
    if (!bytes.isEmpty())
      rows.push_back({r, bytes});
  }
  UPD_AppendExecutiveRows(rows, capa, executive);
  return rows;
}

namespace {
// Which rows go which way, for the memo: plain ICSP writes only the
// executive's own rows when it is to be loaded, the executive the rest.
void logRowWays(const TUpdateRows &rows, uint32_t byIcsp, bool executiveRuns, bool verify) {
  const auto byExecutive = uint32_t(rows.size()) - byIcsp;
  const QString readBack = !verify         ? QStringLiteral("none")
                           : executiveRuns ? QStringLiteral("EICSP")
                                           : QStringLiteral("ICSP");
  JOB_Log(QStringLiteral("rows ICSP=<%1> EICSP=<%2> verify=<%3>").arg(byIcsp).arg(byExecutive).arg(readBack));
}
} // namespace

void FW_ProgramChip(const TUpdatePlan &plan, const TUpdateRows &executive, bool recovery) {
  const TFLUSHY_CAPA &capa = plan.geometry;
  const QByteArray &configBytes = plan.configBytes;
  TUpdateRows rows;
  if (UPD_Ok()) {
    rows = FW_ChipRowList(plan.image, capa, executive);
    if (SYS_Facts().Devl)
      saveTemp(QStringLiteral("_flushyDataXcsp_.txt"), UPD_RowTexts(rows));
  }
  if (UPD().debug)
    JOB_Log(QStringLiteral("flushyRowCnt=%1").arg(rows.size()));
  // The executive rows come last in the list and are written first.
  const auto isExecutiveRow = [&capa](const TUpdateRow &row) { return row.row >= capa.execRowFirst; };
  const auto executiveRows = uint32_t(std::count_if(rows.begin(), rows.end(), isExecutiveRow));
  const bool switchOver = !recovery && executiveRows > 0;
  if (UPD_Ok())
    logRowWays(rows,
               recovery     ? 0
               : switchOver ? executiveRows
                            : uint32_t(rows.size()),
               recovery || switchOver, plan.options.verify);
  const int maximum = int(configBytes.size() + 2 * rows.size() + 1);
  UPD_EnterStage(TUpdStage::Erase, 1);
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
  if (UPD_Ok() && !recovery && !executive.empty())
    FW_EraseExecutiveMemory(capa);

  // A failed row does not stop the others; only the user's stop does, or
  // an executive that does not start after its rows: nothing more is
  // written then.
  const bool writeRows = UPD_Ok();
  UPD_EnterStage(TUpdStage::BootArea, int(rows.size()));
  bool viaExecutive = recovery;
  bool abandoned = false;
  for (auto row = rows.rbegin(); writeRows && row != rows.rend(); ++row) {
    if (switchOver && !viaExecutive && !isExecutiveRow(*row) && UPD_Ok()) {
      viaExecutive = FW_StartWrittenExecutive(executive, capa.rowAdr);
      abandoned = !viaExecutive;
      if (abandoned)
        break;
    }
    PRG_Step(++step);
    const uint32_t address = row->row * capa.rowAdr;
    if (UPD().debug)
      JOB_Log(QStringLiteral("prog 0x") + PIC_Hex(address, 6) + QLatin1Char(' ') + BYT_ToHex(row->packed));
    const uint32_t t = SYS_GetTick();
    if (viaExecutive ? PIC_ExecProgRow(address, row->packed) : PIC_WriteRow(address, row->packed))
      UPD_CountRow(row->packed.size());
    else
      UPD_Fail(UPD_E_PROG_ROW, QStringLiteral("EICSP PROG 0x") + PIC_Hex(address, 6));
    UPD().workDone += UPD_RowWriteTransfers(*row, viaExecutive);
    if (UPD().debug)
      JOB_Log(QStringLiteral("WRITE_0x") + PIC_Hex(address, 6) + QLatin1Char(' ') +
              FMT_Duration(SYS_GetTick() - t, true));
    if (UPD().stopAsked) {
      UPD_GoOn();
      break;
    }
  }
  UPD_Fail(PIC().err.cod, PIC().err.msg);

  // After a stop or a failed erase nothing more is written: configuration
  // bytes over an unwritten part could lock it.
  UPD_EnterStage(TUpdStage::Configuration, int(configBytes.size()));
  for (qsizetype i = 0; writeRows && !abandoned && !UPD().stopAsked && i < configBytes.size(); ++i) {
    PRG_Step(++step);
    const uint32_t address = PIC().curChip.confAddr + 2 * uint32_t(i);
    const uint8_t value = uint8_t(configBytes[i]);
    if (UPD().debug)
      LOG_Write(QStringLiteral("FUSE 0x") + PIC_Hex(address, 6) + QStringLiteral("=0x") + PIC_Hex(value, 2));
    if (viaExecutive)
      PIC_ExecProgConfig(address, value);
    else
      PIC_WriteConfig(address, QByteArray(1, char(value)));
    UPD().workDone += UPD_ConfigByteTransfers(viaExecutive, plan.options.verify);
  }
  // Configuration bytes that failed are a failed run too.
  UPD_Fail(PIC().err.cod, PIC().err.msg);
  if (plan.options.verify && UPD_Ok())
    FW_ReadBackChip(rows, capa.rowAdr, configBytes, viaExecutive, step);
  PRG_End();
}
