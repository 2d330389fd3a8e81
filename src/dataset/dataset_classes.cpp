#include "dataset/dataset_classes.h"

namespace {
constexpr int systemFlag = 0x0004;

bool isCalibration(int code) { return code >= 1840 && code <= 1899; }
bool isSensorCurve(int code) { return code >= 2100 && code <= 2399; }

enum class TClass { System, Calibration, Curve, Setup };

TClass classOf(const TPRM_DATA &d) {
  if (isCalibration(d.cod))
    return TClass::Calibration;
  if (isSensorCurve(d.cod))
    return TClass::Curve;
  if ((d.flg & systemFlag) != 0)
    return TClass::System;
  return TClass::Setup;
}
} // namespace

bool DS_Filter(const TPRM_DATA &d, const TDS_OPTIONS &options) {
  if (d.cod < 1 || d.cod > 9999)
    return false;
  switch (classOf(d)) {
  case TClass::Calibration: return options.calData;
  case TClass::Curve: return options.curveData;
  case TClass::System: return options.sysData;
  case TClass::Setup: return options.setupData;
  }
  return false;
}

QString DS_ClassName(const TPRM_DATA &d) {
  switch (classOf(d)) {
  case TClass::Calibration: return QStringLiteral("calibration data");
  case TClass::Curve: return QStringLiteral("sensor curve data");
  case TClass::System: return QStringLiteral("system data");
  case TClass::Setup: return QStringLiteral("setup data");
  }
  return {};
}
