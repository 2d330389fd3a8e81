#pragma once
// What a first start needs, checked one item at a time, each problem with
// the one line that fixes it.
#include "seriallink/adapter_access_linux.h"
#include "seriallink/port_survey.h"

#include <QString>
#include <vector>

enum class TCheckLevel {
  Ok,
  Info, // neither good nor bad: nothing to fix
  Warn, // worth fixing; the tool still works
  Fail, // blocks using the tool
};

struct TDoctorCheck {
  QString name;
  TCheckLevel level = TCheckLevel::Ok;
  QString finding;
  QString fix; // empty when there is nothing to do
};

// The images an update would write.
struct TDoctorImages {
  bool testFirmware = false;    // the embedded firmware is the build's test image
  bool testExecutive = false;   // the executive in use is the build's stand-in
  bool allowTestImages = false; // [Flash] AllowTestImages
  QString executive;            // where the executive comes from
};

struct TDoctorEnvironment {
  TAccessEnvironment access;
  std::vector<TPortCandidate> ports;
  QString settingsFile; // the window's settings file
  QString logFolder;
  QString datasetFolder; // where exports go
  // A copy of the tool's udev rule to install from; empty when none is at hand.
  QString ruleSource;
  QStringList backends;  // the adapter backends in use, by name
  QStringList d2xxPaths; // where the vendor's library is looked for
  bool audio = false;
  TDoctorImages images;
};

std::vector<TDoctorCheck> DOC_RunChecks(const TDoctorEnvironment &env);
bool DOC_Blocked(const std::vector<TDoctorCheck> &checks);
