#pragma once
// The stages of an update run, in the order they run. Each takes the plan,
// which none changes, and the run, where it leaves its error.
#include "firmware/update_plan.h"
#include "firmware/update_run.h"

#include <array>

// The running firmware rewrites the boot loader area, then restarts into
// the boot loader. On a failure before that the instrument still runs its
// old firmware.
void UPD_WriteBootAreaLive(const TUpdatePlan &plan, TUpdateRun &run);
// ICSP entry, the part, the executive when the part lacks it, the boot
// loader area written by ICSP, then the reset pulse.
void UPD_WriteBootAreaInCircuit(const TUpdatePlan &plan, TUpdateRun &run);
// A boot loader left waiting over an incomplete application: its boot
// area stands, the application is written again through it.
void UPD_TakeWaitingBootLoader(const TUpdatePlan &plan, TUpdateRun &run);
// The boot loader writes the application (and the executive rows the run
// sends along). A stop asked before its erase leaves the old application.
void UPD_WriteApplication(const TUpdatePlan &plan, TUpdateRun &run);
// The programming executive's CRC of every range the run wrote, against
// the image's, then a restart. After an in-circuit run the executive must
// answer; after a live one an executive out of reach leaves the image
// unproven.
void UPD_VerifyImageCrc(const TUpdatePlan &plan, TUpdateRun &run);
// The new firmware must start by itself and run the image's version.
void UPD_CheckApplication(const TUpdatePlan &plan, TUpdateRun &run);

struct TUpdateStage {
  TUpdPhase phase;
  const char *name;
  bool (*applies)(const TUpdatePlan &plan);
  void (*run)(const TUpdatePlan &plan, TUpdateRun &run);
};
const std::array<TUpdateStage, 6> &UPD_Stages();

// Whether a live run looks over the pins for the part's executive, to send
// its rows along where it holds none.
bool UPD_LiveLooksForExecutive(const TUpdatePlan &plan);

// The adapter drives the pins, the part held in reset, and the line
// settles; the in-circuit programmer's record starts clean.
void UPD_TakePins();
// Holds the part in ICSP with the pins driven by the adapter.
void UPD_EnterIcsp();
// The part in enhanced ICSP with its executive answering, without plain
// ICSP or identification first: empty, or why not. An erased executive
// does not answer. part: what the run is for, where none was identified.
QString UPD_ReachExecutive(const TCHIP_DATA &part, TUpdateRun &run);
