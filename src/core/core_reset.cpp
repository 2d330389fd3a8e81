#include "core/core_reset.h"

#include "dataset/dataset_import.h"
#include "device/frame_protocol.h"
#include "device/link_supervisor.h"
#include "device/panel_state.h"
#include "dictionary/dictionary.h"
#include "firmware/firmware_selection.h"
#include "firmware/import_file.h"
#include "foundation/facts.h"
#include "foundation/foundation_state.h"
#include "foundation/job.h"
#include "icsp/pic_state.h"
#include "seriallink/ser_obj.h"

// Top down, so nothing reset early is touched again by a later reset.
void CORE_ResetForTests() {
  FW_SetDatasetImportHook(nullptr);
  DS_ResetForTests();
  FW_ResetSelectionForTests();
  LINK_ResetForTests();
  PANEL_ResetForTests();
  DEV_ResetState();
  PIC_Reset();
  SER_Reset();
  JOB_ResetForTests();
  DICT_ResetForTests();
  SYS_ResetForTests();
  FOUNDATION_ResetForTests();
}
