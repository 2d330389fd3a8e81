#pragma once
// What sits behind the adapter's four CBUS pins in the simulator: the
// PIC24's reset (CBUS0, 1 = MCLR held low), PGC (CBUS1), PGD (CBUS2) and an
// activity LED (CBUS3).
#include <cstdint>

class SimPinTarget {
public:
  virtual ~SimPinTarget() = default;
  // Called on every bit-mode change: outputs has a 1 for each CBUS pin the
  // adapter drives (bits 3..0 = CBUS3..0), levels the levels it drives.
  // Leaving bit-bang mode arrives as outputs 0.
  virtual void drive(uint8_t outputs, uint8_t levels) = 0;
  // Levels the target itself drives (bits 3..0); pins it leaves alone read 0.
  virtual uint8_t sense() const = 0;
  // Which of the four pins the target is driving right now.
  virtual uint8_t drivenByTarget() const = 0;
};
