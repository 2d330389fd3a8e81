#include "firmware/executive_path.h"

#include "firmware/chip_read_back.h"
#include "firmware/executive_start.h"
#include "firmware/firmware_resource.h"
#include "firmware/update_estimate.h"
#include "firmware/update_run.h"
#include "firmware/update_stages.h"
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

void saveTemp(const QString &name, const QStringList &lines) {
  TXT_WriteFile(SYS_Facts().TempFolder + name, lines, TTextEncoding::Ansi);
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

bool FW_ExecutiveRows(const QStringList &hexLines, int instructionsPerRow, TUpdateRows &rows, bool debug) {
  QByteArray image(execImageSize, char(0xFF));
  QByteArray mask(execImageSize, char(0));
  uint32_t stored = 0, aLo = 0, aHi = 0;
  if (hLoadFromTSLHex(hexLines, image, &mask, execHexBase, execImageSize, execHexBase,
                      execHexBase + execImageSize - 1, stored, aLo, aHi, false) != 0)
    return false;
  if (debug)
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

bool FW_LoadExecutive(const TCHIP_DATA &part, TUpdateRows &rows, QString *why, bool debug) {
  const TEXECUTIVE_SOURCE source = FW_ExecutiveSource();
  QStringList lines;
  QString reason;
  if (!source.file.isEmpty()) {
    if (!TXT_ReadFile(source.file, lines, nullptr, TXT_MaxTextBytes, &reason))
      reason = QStringLiteral("executive file \"%1\": %2").arg(source.file, reason);
  } else {
    FW_InitResources();
    if (!RES_LoadText(part.execName, &lines))
      reason = QStringLiteral("no resource %1").arg(part.execName);
  }
  if (reason.isEmpty() && FW_ExecutiveRows(lines, int(part.instPerRow), rows, debug))
    return true;
  if (reason.isEmpty())
    reason = QStringLiteral("no programming executive for %1 in %2").arg(part.name, source.description());
  if (why)
    *why = reason;
  return false;
}

void FW_EraseExecutiveMemory(const TFLUSHY_CAPA &capa, TUpdateRun &run) {
  const uint32_t pageAdr = capa.rowAdr * capa.rowsPerPage;
  if (pageAdr == 0)
    return;
  for (uint32_t address = capa.execRowFirst * capa.rowAdr; address <= capa.execRowLast * capa.rowAdr;
       address += pageAdr) {
    if (run.debug)
      JOB_Log(QStringLiteral("ERASE_EXEC_0x") + PIC_Hex(address, 6));
    if (!PIC_ErasePage(address))
      break;
  }
  run.takeIcspError();
}

TUpdateRows FW_ChipRowList(const TUpdatePlan &plan, bool withExecutive) {
  const TFLUSHY_CAPA &capa = plan.geometry;
  QByteArray vector;
  BYT_AppendLE(vector, 2, capa.bootRowFirst * capa.rowAdr);
  BYT_AppendLE(vector, 1, 4);
  BYT_AppendLE(vector, 3, 0);
  TUpdateRows rows{{0, BYT_PadRight(vector, char(0xFF), int(capa.rowBytes))}};
  rows.insert(rows.end(), plan.bootRows.begin(), plan.bootRows.end());
  if (withExecutive)
    UPD_AppendExecutiveRows(rows, capa, plan.executiveRows);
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

// A boot area that did not read back must not start: without the reset
// vector the next run goes straight to in-circuit recovery.
void leaveVectorErased() {
  UPD_EnterIcsp();
  if (PIC_ErasePage(0))
    JOB_Log(QStringLiteral("reset vector erased: the next update recovers the instrument in circuit"));
  else
    JOB_Log(QStringLiteral("reset vector not erased: ") + PIC_ErrorText());
  PIC_ClearError();
}

// One in-circuit write of the plan's rows: which way they go, and where
// the progress stands.
class TChipWriter {
public:
  TChipWriter(const TUpdatePlan &plan, TUpdateRun &run, bool viaExecutive)
      : plan_(plan), run_(run), viaExecutive_(viaExecutive) {}

  bool viaExecutive() const { return viaExecutive_; }
  int &step() { return step_; }

  // Rows in the order given; the first failure ends it.
  bool write(const TUpdateRows &rows) {
    for (const TUpdateRow &row : rows) {
      if (!run_.goOn())
        return false;
      PRG_Step(++step_);
      const uint32_t address = row.row * plan_.geometry.rowAdr;
      if (run_.debug)
        JOB_Log(QStringLiteral("prog 0x") + PIC_Hex(address, 6) + QLatin1Char(' ') + BYT_ToHex(row.packed));
      const uint32_t t = SYS_GetTick();
      const bool ok =
          viaExecutive_ ? PIC_ExecProgRow(address, row.packed) : PIC_WriteRow(address, row.packed);
      run_.progress().workDone += UPD_RowWriteTransfers(row, viaExecutive_);
      if (run_.debug)
        JOB_Log(QStringLiteral("WRITE_0x") + PIC_Hex(address, 6) + QLatin1Char(' ') +
                FMT_Duration(SYS_GetTick() - t, true));
      if (!ok) {
        run_.takeIcspError();
        run_.fail(UPD_E_PROG_ROW, QStringLiteral("EICSP PROG 0x") + PIC_Hex(address, 6));
        return false;
      }
      run_.countRow(row.packed.size());
    }
    return true;
  }

  bool readBack(const TUpdateRows &rows) {
    return !plan_.options.verify || FW_ReadBackRows(rows, plan_.geometry.rowAdr, viaExecutive_, step_, run_);
  }

  // The executive plain ICSP has just written takes over.
  bool switchToExecutive() {
    viaExecutive_ = FW_StartWrittenExecutive(plan_.executiveRows, plan_.geometry.rowAdr, run_);
    return viaExecutive_;
  }

  bool writeConfig() {
    const QByteArray &configBytes = plan_.configBytes;
    run_.enterStage(TUpdStage::Configuration, int(configBytes.size()));
    for (qsizetype i = 0; i < configBytes.size(); ++i) {
      PRG_Step(++step_);
      const uint32_t address = PIC().curChip.confAddr + 2 * uint32_t(i);
      const uint8_t value = uint8_t(configBytes[i]);
      if (run_.debug)
        LOG_Write(QStringLiteral("FUSE 0x") + PIC_Hex(address, 6) + QStringLiteral("=0x") +
                  PIC_Hex(value, 2));
      if (viaExecutive_)
        PIC_ExecProgConfig(address, value);
      else
        PIC_WriteConfig(address, QByteArray(1, char(value)));
      run_.progress().workDone += UPD_ConfigByteTransfers(viaExecutive_, plan_.options.verify);
    }
    run_.takeIcspError();
    return run_.ok() && (!plan_.options.verify || FW_ReadBackConfig(configBytes, viaExecutive_, run_));
  }

private:
  const TUpdatePlan &plan_;
  TUpdateRun &run_;
  bool viaExecutive_;
  int step_ = 0;
};
} // namespace

void FW_ProgramChip(const TUpdatePlan &plan, TUpdateRun &run, bool withExecutive, bool recovery) {
  const TFLUSHY_CAPA &capa = plan.geometry;
  const TUpdateRows rows = FW_ChipRowList(plan, withExecutive);
  if (SYS_Facts().Devl)
    saveTemp(QStringLiteral("_flushyDataXcsp_.txt"), UPD_RowTexts(rows));
  if (run.debug)
    JOB_Log(QStringLiteral("flushyRowCnt=%1").arg(rows.size()));
  // Written from the last to the first: executive rows rising, the boot
  // area from the top down, the reset vector (the list's first) last.
  const auto isExecutiveRow = [&capa](const TUpdateRow &row) { return row.row >= capa.execRowFirst; };
  TUpdateRows executiveRows, bootRows;
  for (auto row = rows.rbegin(); row + 1 != rows.rend(); ++row)
    (isExecutiveRow(*row) ? executiveRows : bootRows).push_back(*row);
  const TUpdateRows vectorRow{rows.front()};
  const bool switchOver = !recovery && !executiveRows.empty();
  logRowWays(rows,
             recovery     ? 0
             : switchOver ? uint32_t(executiveRows.size())
                          : uint32_t(rows.size()),
             recovery || switchOver, plan.options.verify);
  const int maximum = int(plan.configBytes.size() + 2 * rows.size() + 1);
  run.enterStage(TUpdStage::Erase, 1);
  PRG_Begin(QStringLiteral("RECOVER"), 0, maximum);
  TChipWriter writer(plan, run, recovery);
  // The reset pulse after this stage restarts what the part holds.
  if (!run.mayErase(TUpdErased::Part)) {
    JOB_Log(QStringLiteral("nothing erased: the part keeps what it holds"));
    PRG_End();
    return;
  }
  PRG_Step(++writer.step());
  if (run.debug)
    JOB_Log(QStringLiteral("ERASE_CHIP"));
  if (!(recovery ? PIC_ExecBulkErase() : PIC_BulkErase()))
    run.fail(UPD_E_BULK_ERASE, recovery ? QStringLiteral("EICSP BULK ERASE: ") + PIC().err.msg
                                        : QStringLiteral("ICSP BULK ERASE: ") + PIC().err.msg);
  run.takeIcspError();
  // A bulk erase leaves executive memory as it was: plain ICSP erases its
  // pages before programming rows over them.
  if (run.ok() && switchOver)
    FW_EraseExecutiveMemory(capa, run);
  run.enterStage(TUpdStage::BootArea, int(rows.size()));
  TUpdateRows written = executiveRows;
  written.insert(written.end(), bootRows.begin(), bootRows.end());
  written.push_back(rows.front());
  const bool wrote = run.ok() && writer.write(executiveRows) && (!switchOver || writer.switchToExecutive()) &&
                     writer.write(bootRows) && writer.write(vectorRow);
  const bool proven = wrote && writer.readBack(written);
  if (wrote && !proven && !run.stopAsked())
    leaveVectorErased();
  const bool done = proven && run.goOn() && writer.writeConfig();
  if (done)
    run.icsp.executiveRuns = writer.viaExecutive();
  PRG_End();
}
