#pragma once
// Which parameter classes a dataset job takes, and whether an export is
// sealed. The firmware area's file import passes it through to the dataset
// jobs, which decide the classes.
struct TDS_OPTIONS {
  bool sysData = false;
  bool calData = false;
  bool curveData = false;
  bool setupData = false;
  bool sealed = false;
};
