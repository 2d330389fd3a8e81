#pragma once
// What an update run and its front ends share: the flash geometry, the
// run's codes, where it stands and what it proved.
#include <QString>
#include <cstdint>
#include <vector>

// The boot loader's flash geometry, as the running firmware's flash
// service reports it or the defaults give it.
struct TFLUSHY_CAPA {
  uint32_t capa = 0; // 0x0417 when the running firmware offers the service
  uint32_t bootAdrFirst = 0;
  uint32_t bootAdrLast = 0;
  uint32_t bootRowFirst = 0;
  uint32_t bootRowLast = 0;
  uint32_t rowsPerPage = 0;
  uint32_t rowBytes = 0;
  uint32_t rowAdr = 0;
  uint32_t rowCount = 0;
  uint32_t execRowFirst = 0;
  uint32_t execRowLast = 0;
};

constexpr uint32_t FLS_ServiceCapa = 0x0417;
constexpr uint32_t BL_MinimumVersion = 0x0417;
// The row transfer always packs this many instructions (the PIC24E row).
constexpr int BL_RowInstructions = 128;

// Error codes of an update run. The 71x, 72x and 802-806 codes mark
// failures that the original procedure would have let pass as success.
enum TUpdError : int32_t {
  UPD_E_BULK_ERASE = 601,
  UPD_E_PROG_ROW = 602,
  UPD_E_HEX = 706,
  UPD_E_LEA = 708,
  UPD_E_SERVICE_ERASE = 710,
  UPD_E_SERVICE_WRITE = 711,
  UPD_E_VERSION = 712,
  UPD_E_VERIFY = 713,
  UPD_E_STOPPED = 714,
  UPD_E_NO_APPLICATION = 715,
  UPD_E_NO_FIRMWARE = 716,
  UPD_E_NO_PORT = 717,
  UPD_E_GEOMETRY = 718,
  UPD_E_WRONG_PART = 719,
  UPD_E_TEST_IMAGE = 720,
  UPD_E_ADAPTER_LOST = 721,
  UPD_E_OUTSIDE = 722,
  UPD_E_IMAGE_CRC = 723,
  UPD_E_NOT_VERIFIED = 724,
  UPD_E_IMAGE_INCOMPLETE = 725,
  UPD_E_NO_BOOT_AREA = 726,
  UPD_E_NO_RESET_VECTOR = 727,
  UPD_E_ERASE_NOT_DONE = 728,
  // Guards a script sets, checked before anything is erased, and what a
  // compare without writing finds.
  UPD_E_UNEXPECTED_VERSION = 729,
  UPD_E_DOWNGRADE = 730,
  UPD_E_DIFFERS = 731,
  UPD_E_VERSION_ONLY = 732,
  UPD_E_SOME_FAILED = 733, // update --all: an instrument's run failed
  UPD_E_START = 801,
  UPD_E_SEND = 802,
  UPD_E_ERASE_TIMEOUT = 803,
  UPD_E_OUT_OF_STEP = 804,
  UPD_E_ROW_MISMATCH = 805,
  UPD_E_CONFIG_MISMATCH = 806,
  UPD_E_PROGRAM_TIMEOUT = 807,
  UPD_E_EXECUTIVE = 809,
};

// Where a run is, so a front end can say what a stop would leave behind.
enum class TUpdPhase {
  Preparing,    // nothing written yet
  LiveBootArea, // the running firmware rewrites the boot loader area
  InCircuit,    // the in-circuit programmer writes the boot area
  BootLoader,   // the boot loader writes the application
  Finishing,    // all written; checks and restart
};

// What is erased, in the order a run erases: the boot area by the running
// firmware, the whole part in circuit, then the application by the boot
// loader, which from then on waits until every row is in.
enum class TUpdErased { Nothing, BootArea, Part, Application };

// What the run is doing within its phase, for a front end's progress.
enum class TUpdStage { None, Erase, BootArea, Rows, Configuration, Verify };

// How much of what was written the run proved: every range by the
// executive's CRC or every row read back, only the version that runs
// afterwards, or nothing.
enum class TUpdVerified { None, Version, Full };
// "none", "version", "full".
QString UPD_VerifiedText(TUpdVerified verified);

// What a front end sees of a running update.
struct TUpdProgress {
  TUpdPhase phase = TUpdPhase::Preparing;
  // The in-circuit writer's work in CBUS transfers as the estimate counts
  // them, all and done, and the time one took while the part was
  // identified: its steps differ a hundredfold, so the time left follows
  // these rather than the step count.
  uint64_t workTotal = 0;
  uint64_t workDone = 0;
  double msPerTransfer = 0;
  TUpdStage stage = TUpdStage::None;
  int stageSteps = 0; // the steps the stage takes; 0 when not known
  // Rows the part took, their bytes, rows read back that matched and rows
  // the executive's CRC proved.
  int rowsWritten = 0;
  int64_t bytesWritten = 0;
  int rowsVerified = 0;
  int rowsProven = 0;
  bool failed = false; // the run holds an error
  // What the run has erased so far: from the first erase on a stop leaves
  // the part other than it was found.
  TUpdErased erased = TUpdErased::Nothing;
  // Every CRC the executive gave, against the image's, for the run's report.
  struct TCrc {
    QString range; // "0x000000-0x0003FE"
    uint16_t part = 0;
    uint16_t image = 0;
  };
  std::vector<TCrc> crcs;
};

// Owned by the front end that starts a run: it asks for a stop here and
// reads the progress the run keeps in it.
struct TUpdateControl {
  bool stopAsked = false; // stop after the row in hand
  TUpdProgress progress;
};
