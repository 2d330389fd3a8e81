#include "firmware/update_stages.h"

namespace {
bool live(const TUpdatePlan &plan) { return plan.useFlushy; }
bool inCircuit(const TUpdatePlan &plan) { return !plan.useFlushy && !plan.loaderWaits; }
bool waiting(const TUpdatePlan &plan) { return plan.loaderWaits; }
bool checked(const TUpdatePlan &plan) { return plan.options.verify; }
bool always(const TUpdatePlan &) { return true; }
} // namespace

const std::array<TUpdateStage, 6> &UPD_Stages() {
  static const std::array<TUpdateStage, 6> stages{{
      {TUpdPhase::LiveBootArea, "boot area through the running firmware", live, UPD_WriteBootAreaLive},
      {TUpdPhase::InCircuit, "boot area in circuit", inCircuit, UPD_WriteBootAreaInCircuit},
      {TUpdPhase::BootLoader, "the boot loader that waits", waiting, UPD_TakeWaitingBootLoader},
      {TUpdPhase::BootLoader, "application through the boot loader", always, UPD_WriteApplication},
      {TUpdPhase::Finishing, "image check", checked, UPD_VerifyImageCrc},
      {TUpdPhase::Finishing, "application check", checked, UPD_CheckApplication},
  }};
  return stages;
}
