#pragma once
// Fault switches of what a firmware update meets in the instrument: the
// running firmware's flash service, the boot loader and the wire between.
// Row numbers count the boot loader's row commands from 1; 0 is off.
#include <cstdint>

struct SimUpdateFaults {
  bool serviceSilent = false; // no answer to the geometry query
  bool capaZero = false;      // the geometry query answers capa 0
  bool geometryLost = false;  // the query before the update answers all zeros
  bool eraseFails = false;    // page erase answers FAIL
  bool writeFails = false;    // row write answers FAIL
  bool serviceHangs = false;  // page erase and row write never answer
  uint16_t bootLoaderVersion = 0x0417;
  bool bootEraseHangs = false; // the boot loader's erase never ends
  int rowHangsAt = 0;          // the boot loader never answers this row
  bool rowZeroHangs = false;   // nor the last row, the reset vector's
  int silentFrom = 0;          // nor this row or any after it
  int replyCorruptAt = 0;      // this row's answer arrives with its letter garbled
  int replyRepeatedAt = 0;     // this row's answer arrives twice
  int dropByteAt = 0;          // one byte of this row command is lost
  int corruptAt = 0;           // this row command's letter arrives garbled
  int flipDataAt = 0;          // one data byte of this row arrives changed
  int unplugAt = 0;            // the adapter is pulled as this row arrives
  int leavesAfter = 0;         // the boot loader answers this row by leaving
  int wrongRowAt = 0;          // this row is answered with the next row's number
  bool wrongFuseCount = false; // the configuration bytes are answered one short
  bool staleIdentity = false;  // the application reports the identity it had
  // The boot loader's start window: how long it waits for its first
  // command before it starts the application, and whether it takes any
  // command letter then or skips every byte but the erase command's.
  int bootWindowMs = 1000;
  bool bootWindowOnlyErase = false;
  // The adapter's CBUS pins are not wired to the part: no reset, no ICSP.
  bool pinsUnwired = false;
  // The boot loader answers the erase with this many 'E' messages in all
  // (-1: one per page it erases) before its 'X'.
  int eraseMessages = -1;
  // With argument 1 the erase reports the executive's pages too, one 'E'
  // each, numbered as rows / rows per page.
  bool eraseReportsExecutive = false;
};

// Wire and flash times; off, every answer is due at once. The adapter's
// latency timer is the adapter's own (SimAdapter::modelLatencyTimer).
struct SimTiming {
  bool enabled = false;
  int baud = 500000;
  int rowWriteUs = 1500;
  int pageEraseUs = 20000;
};
