#pragma once
// What one update run writes, built and checked once before anything is
// erased: the settings of the run, the part, the geometry, the image with
// its version and configuration bytes, and its last used address.
#include "firmware/update_rows.h"
#include "icsp/chip_catalogue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TUPD_OPTIONS;

struct TUpdateOptions {
  bool debug = false;           // [Flash] Debug
  bool useExecutive = true;     // [Flash] UseExecutive
  bool live = true;             // [Flash] Experimental
  bool verify = true;           // [Flash] Verify
  bool verifyImage = true;      // [Flash] VerifyImage: the CRC check after a live update
  bool allowTestImages = false; // [Flash] AllowTestImages
};

struct TUpdatePlan {
  TUpdateOptions options;
  TCHIP_DATA part; // the part the firmware is built for
  TFLUSHY_CAPA geometry;
  bool useFlushy = false;
  QByteArray image; // HEX byte addresses; 0xFF where nothing was loaded
  QString imageVersion;
  QByteArray configBytes;
  uint32_t lastUsedAddress = 0;
  bool testImage = false; // the build's generated firmware, not the maker's
  // The programming executive's rows, when the in-circuit writer found the
  // part without one: written by ICSP and again by the boot loader.
  TUpdateRows executiveRows;
};

TUpdateOptions UPD_ReadOptions(const TUPD_OPTIONS &overrides);
// [Flash] AllowTestImages alone, for a look before any run.
bool UPD_TestImagesAllowedBySettings();
// Loads the firmware text into the plan and logs what the run will do;
// failures go to UPD_Fail (706, 708).
bool UPD_LoadImage(const QStringList &firmware, const QString &deviceVersion, TUpdatePlan &plan);
// The geometry the boot area writer and the boot loader transfer rely on;
// 718 names the record when it does not hold together.
bool UPD_CheckGeometry(const TFLUSHY_CAPA &capa, const TCHIP_DATA &part);
// A test image goes only into a simulated instrument, unless the settings
// allow it; 720 otherwise. what: "FIRMWARE" or "EXECUTIVE".
bool UPD_TestImageAllowed(const TUpdatePlan &plan, const QString &what);
