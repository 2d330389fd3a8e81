#pragma once
// The in-circuit programmer's process-wide state: the port whose CBUS pins
// it drives, the pin masks, the part in use and the first error of a job.
#include "foundation/error_object.h"
#include "icsp/chip_catalogue.h"

#include <QString>
#include <cstdint>
#include <vector>

class TPinPort;
struct TPicFamilyOps;

// Pin masks of the CBUS byte: bits 0-3 levels, bits 4-7 directions.
struct TCTRL_BITS {
  uint8_t bitRES = 0, bitPGC = 0, bitPGD = 0, bitLED = 0;
  uint8_t nitRES = 0xFF, nitPGC = 0xFF, nitPGD = 0xFF, nitLED = 0xFF;
  uint8_t bitQPGC = 0, bitQPGD = 0, bitQLED = 0;
  uint8_t nitQPGD = 0xFF;
  uint8_t clrBits = 0;
  uint8_t setBits = 0;
};

// Diagnostic log lines, by bit of logLevel.
enum TPicLogBits : int32_t {
  PIC_LOG_PINS = 0x01,
  PIC_LOG_SIX = 0x02,
  PIC_LOG_VISI = 0x04,
  PIC_LOG_EXEC = 0x08,
  PIC_LOG_MODE = 0x20,
  PIC_LOG_DETAIL = 0x40,
};

// Codes of the error record. 301 is both the PIC24H write time-out and the
// PIC24E configuration write failure.
enum TPicError : int32_t {
  PIC_NoError = 0,
  PIC_NoDevice = 101,
  PIC_NoSuchOperation = 103, // the identified family has no sequence for it
  PIC_BulkEraseFailed = 202,
  PIC_TimeoutH = 301,
  PIC_ConfigWriteFailedE = 301,
  PIC_ConfigExtraIgnored = 302,
  PIC_ConfigOutside = 303,
  PIC_WriteErrorH = 306,
  PIC_TimeoutE = 401,
  PIC_WriteErrorE = 406,
  PIC_AdapterFailed = 501,
  PIC_ProgConfigFailed = 801,
  PIC_ExecCrcFailed = 810, // apart from the update's 80x codes
  PIC_ExecWrongCommand = 901,
  PIC_ExecNotPassed = 902,
  PIC_ExecNoAnswer = 903, // still busy past the command's limit
};

// How plain ICSP reads program memory back: each table read straight into
// VISI (W7 holding its address), or Microchip's published sequence through
// W0-W5, kept as the fallback ([Flash] ReadBackThroughRegisters).
enum class TPicReadBack { Visi, Registers };

struct TPicCfg {
  int32_t logLevel = 0;
  TPinPort *serObj = nullptr;
  TCHIP_DATA curChip = PIC_CatalogueEntry(0);
  TERROR_OBJECT err;
  TCTRL_BITS ctrlBits;
  int32_t family = PIC_FAMILY_NONE;
  const TPicFamilyOps *ops = nullptr; // set with PIC_SelectFamily
  uint8_t cBus = 0;
  TPicReadBack readBack = TPicReadBack::Visi;
  // cBus lowers the clock and is held back, so that the next data bit can
  // ride on the same pin write.
  bool heldEdge = false;
  // A pin write or read failed: nothing more goes to the adapter until the
  // record is cleared.
  bool adapterFailed = false;
  // The executive held PGD high (busy) past a command's limit: nothing is
  // clocked until the next entry resets the part.
  bool executiveBusy = false;
  // Words being shifted in: their bits are sample points queued among the
  // pin writes, decoded once the writes have gone out.
  struct TPendingWord {
    int bits;
    bool msbFirst;
  };
  std::vector<TPendingWord> pendingWords;
  bool deferReads = false;
  // CBUS transfers handed to the port: pin writes and pin reads. Each is
  // one USB control transfer on an FT232R.
  uint64_t transfers = 0;
  // Time the port took to carry them, waits not included.
  double transferMs = 0;
  // Time spent in the programmer's own waits (entry, settling).
  uint64_t waitedMs = 0;
};

TPicCfg &PIC();
// Back to the start state: no port, pins res 0, pgc 1, pgd 2, no LED (tests).
void PIC_Reset();

void PIC_Setup(TPinPort *port, int res, int pgc, int pgd, int led, uint8_t clrBits, uint8_t setBits);
void PIC_SetPins(int res, int pgc, int pgd, int led, uint8_t clrBits, uint8_t setBits);
// The programmer's choices from the settings file.
void PIC_LoadSettings();

void PIC_ClearError();
// Keeps the first error and logs it; later ones are only counted.
void PIC_Error(TPicError code, const QString &text);
// "ERROR(" code ")-[" message "]", empty while no error is recorded.
QString PIC_ErrorText();
bool PIC_Ok();
// Sends every pin change still queued, then PIC_Ok: an operation succeeds
// only once its last pin change has reached the part.
bool PIC_Finish();

// The adapter's speed as the pins see it: transfers so far and the time the
// port took for them. The update's estimate and doctor --measure both take
// their figure from two readings of this clock.
struct TPicTransferClock {
  uint64_t transfers = 0;
  double ms = 0;
  uint32_t tick = 0;
  uint64_t waitedMs = 0;
};
TPicTransferClock PIC_TransferClock();
// Milliseconds per transfer between two readings; 0 when none passed.
double PIC_MsPerTransfer(const TPicTransferClock &from, const TPicTransferClock &to);
// The same as the run's clock saw it, the programmer's own waits left out;
// the larger of the two, since a modelled adapter's time shows only on
// the clock.
double PIC_MsPerTransferOnTheClock(const TPicTransferClock &from, const TPicTransferClock &to);

// Upper-case hex with a fixed digit count, as log lines write numbers.
QString PIC_Hex(uint32_t value, int digits);
