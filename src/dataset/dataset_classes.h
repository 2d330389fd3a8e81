#pragma once
// Parameter classes of a dataset job, decided by ID code and flags.
#include "device/parameter_data.h"
#include "foundation/dataset_options.h"

#include <QString>

// True when cod lies in 1..9999 and the option of its class is set.
bool DS_Filter(const TPRM_DATA &descriptor, const TDS_OPTIONS &options);
// "system data", "calibration data", "sensor curve data" or "setup data",
// as the import's option lines name them.
QString DS_ClassName(const TPRM_DATA &descriptor);
