#pragma once
// The records of the one serial port.
#include <QString>
#include <cstdint>

enum TSerPortType : int32_t { SER_NONE = 0, SER_COM = 1, SER_USB = 2, SER_RMCAN = 3 };

inline constexpr uintptr_t SER_InvalidHandle = ~uintptr_t(0);

struct TSerCfg {
  QString device;
  bool RTS = true;
  bool DTR = false;
  uint8_t CBus = 0;
  int32_t baud = 9600;
  int32_t data = 8;
  int32_t stop = 1;
  int32_t paty = 0;
  int32_t portType = SER_NONE;
  int32_t logLevel = 0;
  QString logFileName;
  uintptr_t obj = SER_InvalidHandle;
};

struct TSerHsk {
  bool cts = false;
  bool dsr = false;
  bool rng = false;
  bool dcd = false;
  int32_t bits = 0;
};

// Trace bits of logLevel.
enum TSerLogBits : int32_t {
  SER_LOG_TX = 0x01,
  SER_LOG_RX = 0x02,
  SER_LOG_PORT = 0x04,
  SER_LOG_LINES = 0x08,
  SER_LOG_EMPTY_RX = 0x10,
  SER_LOG_QUERY = 0x20,
};
