#pragma once
// The in-circuit fallback after ICSP entry: identify the part, prepare the
// programming executive's rows when the part lacks it, and write reset
// vector, boot loader area, executive rows and configuration bytes.
#include "firmware/update_plan.h"
#include "firmware/update_rows.h"

#include <QByteArray>
#include <QStringList>

class TUpdateRun;

struct TCHIP_CONNECTION {
  bool found = false;
  bool executive = false;
  QByteArray config; // always empty: identification does not read them
};

TCHIP_CONNECTION FW_ConnectChip(bool useExecutive);

// Where the executive comes from: [Flash] ExecutiveFile when set, else the
// image the tool carries.
struct TEXECUTIVE_SOURCE {
  QString file;           // empty: the embedded image
  bool testImage = false; // the build's stand-in, not Microchip's
  QString description() const;
};
TEXECUTIVE_SOURCE FW_ExecutiveSource();
// The executive's rows for the part, from the source above. False, with
// the reason in why, when it is missing or no executive image.
bool FW_LoadExecutive(const TCHIP_DATA &part, TUpdateRows &rows, QString *why = nullptr, bool debug = false);
// An executive image's rows of instructionsPerRow instructions; false when
// the text is no executive image (its window, size and application ID).
bool FW_ExecutiveRows(const QStringList &hexLines, int instructionsPerRow, TUpdateRows &rows,
                      bool debug = false);
// The rows written by ICSP, in the order of the list (they are written
// from the last to the first): the reset vector, the boot area and, with
// withExecutive, the plan's executive rows.
TUpdateRows FW_ChipRowList(const TUpdatePlan &plan, bool withExecutive);
// Page erases over executive memory by plain ICSP: a bulk erase leaves it.
void FW_EraseExecutiveMemory(const TFLUSHY_CAPA &capa, TUpdateRun &run);
// Writes the rows and configuration bytes of the plan (and the executive's
// rows withExecutive); with the plan's verify option reads them back. Plain
// ICSP writes only the executive's rows; once that executive answers its
// image's version, the rest goes through it, as in recovery. The reset
// vector is the last row written, before the read-back; a read-back that
// fails erases it again, so that the next run recovers in circuit rather
// than start a boot area not proven. The configuration bytes go in only
// after a read-back that passed.
void FW_ProgramChip(const TUpdatePlan &plan, TUpdateRun &run, bool withExecutive, bool recovery);
