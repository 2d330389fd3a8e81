#pragma once
// What one update run writes, made and checked whole before anything is
// erased, and never changed after: the settings of the run, the part, the
// geometry, the image with its version, rows and configuration bytes, and
// the programming executive's rows when one is at hand.
#include "firmware/update_rows.h"
#include "icsp/chip_catalogue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class TUpdateRun;

struct TUpdateOptions {
  bool debug = false;           // [Flash] Debug
  bool useExecutive = true;     // [Flash] UseExecutive
  bool live = true;             // [Flash] Experimental
  bool verify = true;           // [Flash] Verify
  bool verifyImage = true;      // [Flash] VerifyImage: the CRC check after a live update
  bool allowTestImages = false; // [Flash] AllowTestImages
  bool requireVerified = false; // [Flash] RequireVerified: a success not proven in full fails
  int backup = 0;               // [Flash] BackupBeforeUpdate (firmware_backup.h); update --backup: 2
  // A script's guards and the dry run: set by a front end, never by settings.
  QString expectVersion; // the image must hold this version
  bool noDowngrade = false;
  bool dryRun = false;      // identify and plan, write nothing
  bool compareOnly = false; // a compare with the image: its lines say so
};

// The [Flash] settings as they stand now; a front end changes what its
// user overrides.
TUpdateOptions UPD_ReadOptions();
// [Flash] AllowTestImages alone, for a look before any run.
bool UPD_TestImagesAllowedBySettings();

struct TUpdatePlan {
  TUpdateOptions options;
  TCHIP_DATA part; // the part the firmware is built for
  TFLUSHY_CAPA geometry;
  bool useFlushy = false;
  // No firmware answers, but a boot loader waits mid-transfer: it writes
  // the application again, the boot area as it is.
  bool loaderWaits = false;
  QByteArray image; // HEX byte addresses; 0xFF where nothing was loaded
  QString imageVersion;
  QString change; // UPGRADE, DOWNGRADE, UPDATE or RECOVER
  QByteArray configBytes;
  uint32_t lastUsedAddress = 0;
  bool testImage = false;      // the build's generated firmware, not the maker's
  uint64_t firmwareChars = 0;  // the text's length with CR LF line ends, for the estimate
  TUpdateRows bootRows;        // the boot loader area's rows that hold data
  TUpdateRows applicationRows; // what the boot loader writes, boot area left out
  // The programming executive's rows when its image is at hand; whether
  // they are written is the run's choice, by what the part holds.
  TUpdateRows executiveRows;
  QString executiveProblem; // why there are none
};

struct TPlanInput {
  TUpdateOptions options;
  TCHIP_DATA part;
  TFLUSHY_CAPA geometry; // the one record the run goes by
  bool useFlushy = false;
  bool loaderWaits = false;
  QStringList firmware;
  bool testImage = false;
  QString deviceVersion;
};

// Every check before the first erase; the plan, or nothing with the
// reason as the run's error.
std::optional<TUpdatePlan> UPD_MakePlan(const TPlanInput &input, TUpdateRun &run);
// The geometry the writers and the boot loader transfer rely on, against
// the part's catalogue record; 718 names the record when it does not hold
// together. service: the record came from the running firmware.
bool UPD_CheckGeometry(const TFLUSHY_CAPA &capa, const TCHIP_DATA &part, bool service, TUpdateRun &run);
// A test image goes only into a simulated instrument, unless the settings
// allow it; 720 otherwise. what: "FIRMWARE" or "EXECUTIVE".
bool UPD_TestImageAllowed(const TUpdateOptions &options, const QString &what, TUpdateRun &run);
