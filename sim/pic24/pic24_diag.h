#pragma once
// Faults a test can switch on, and what the model saw go wrong: any
// instruction word or pin sequence it cannot take is recorded here, so a
// test fails on it instead of reading back plausible garbage.
#include <cstdint>
#include <string>

struct Pic24Faults {
  bool silent = false;     // no part on the pins: nothing ever drives PGD
  bool writeError = false; // every flash operation ends with WRERR
  bool writeHangs = false; // WR never clears; the executive never answers
  // Program disturb: this word reads right after its own row is written,
  // and the next row written elsewhere flips one of its bits (0: off).
  uint32_t disturbedWord = 0;
  // The executive in executive memory never starts: the enhanced ICSP key
  // leaves the part idle.
  bool executiveSilent = false;
  // The executive answers QVER with this version (0: the one it carries).
  uint8_t executiveVersion = 0;
  // Write latches keep what they held after the last program operation
  // (and across resets) instead of going back to erased words: a latch
  // left unloaded programs the last row's word.
  bool latchesKeep = false;
};

class Pic24Diag {
public:
  void fail(const std::string &text) {
    if (errors == 0)
      first = text;
    last = text;
    ++errors;
  }
  const std::string &firstError() const { return first; }
  const std::string &lastError() const { return last; }
  int errorCount() const { return errors; }
  void clear() { *this = Pic24Diag{}; }

private:
  std::string first;
  std::string last;
  int errors = 0;
};

std::string PIC24_Hex(uint32_t value, int digits);
