#include "firmware/executive_load.h"

#include "firmware/chip_read_back.h"
#include "firmware/executive_path.h"
#include "firmware/executive_start.h"
#include "firmware/firmware_read_part.h"
#include "firmware/update_plan.h"
#include "firmware/update_run.h"
#include "foundation/job.h"
#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"

bool FW_LoadExecutiveForRead(const TCHIP_DATA &part, const TFLUSHY_CAPA &capa, bool allowTestImages,
                             TUpdateRun &run) {
  TUpdateRows rows;
  QString why;
  if (!FW_LoadExecutive(part, rows, &why, run.debug)) {
    JOB_Log(why);
    run.fail(UPD_E_EXECUTIVE, QStringLiteral("EXECUTIVE failed"));
    return false;
  }
  TUpdateOptions options;
  options.allowTestImages = allowTestImages;
  if (FW_ExecutiveSource().testImage && !UPD_TestImageAllowed(options, QStringLiteral("EXECUTIVE"), run))
    return false;
  if (!FW_ReadGoOn(run))
    return false;
  JOB_NoteWritten();
  JOB_Log(QStringLiteral("writing the programming executive (%1) into executive memory")
              .arg(FW_ExecutiveSource().description()));
  FW_EraseExecutiveMemory(capa, run);
  PRG_Begin(QStringLiteral("EXECUTIVE"), 0, int(2 * rows.size()));
  int step = 0;
  for (const TUpdateRow &row : rows) {
    if (!FW_ReadGoOn(run))
      break;
    PRG_Step(++step);
    const uint32_t address = row.row * capa.rowAdr;
    if (!PIC_WriteRow(address, row.packed)) {
      run.takeIcspError();
      run.fail(UPD_E_PROG_ROW, QStringLiteral("EICSP PROG 0x") + PIC_Hex(address, 6));
    }
  }
  const bool written = run.ok() && FW_ReadBackRows(rows, capa.rowAdr, false, step, run);
  PRG_End();
  if (!written || !FW_StartWrittenExecutive(rows, capa.rowAdr, run))
    return false;
  JOB_Log(QStringLiteral("EXECUTIVE WRITTEN into executive memory: %1 rows; program memory untouched")
              .arg(rows.size()));
  return true;
}
