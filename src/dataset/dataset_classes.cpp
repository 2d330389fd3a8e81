#include "dataset/dataset_classes.h"

namespace {
constexpr int systemFlag = 0x0004;

bool isCalibration(int code) { return code >= 1840 && code <= 1899; }
bool isSensorCurve(int code) { return code >= 2100 && code <= 2399; }
} // namespace

bool DS_Filter(const TPRM_DATA &d, const TDS_OPTIONS &options) {
  if (d.cod < 1 || d.cod > 9999)
    return false;
  if (isCalibration(d.cod))
    return options.calData;
  if (isSensorCurve(d.cod))
    return options.curveData;
  if ((d.flg & systemFlag) != 0)
    return options.sysData;
  return options.setupData;
}
