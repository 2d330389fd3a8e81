// Intel HEX text into an image: any text gives a result code, and nothing
// is stored outside the buffer or the wanted window.
#include "fuzz_lines.h"
#include "hexfile/hex_reader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  constexpr uint32_t bufOff = 0x1000;
  constexpr uint32_t bufSiz = 0x4000;
  QByteArray buf(bufSiz, static_cast<char>(0xFF));
  QByteArray mask(bufSiz, 0);
  uint32_t byt = 0;
  uint32_t aLo = 0;
  uint32_t aHi = 0;
  const QStringList lines = FUZZ_Lines(data, size);
  for (const bool ignoreRange : {false, true}) {
    const int32_t result = hLoadFromTSLHex(lines, buf, &mask, bufOff, bufSiz, bufOff, bufOff + bufSiz - 1,
                                           byt, aLo, aHi, ignoreRange);
    if (buf.size() != bufSiz || mask.size() != bufSiz)
      abort();
    if (result == 0 && byt > 0 && (aLo < bufOff || aHi >= bufOff + bufSiz || aLo > aHi))
      abort();
  }
  return 0;
}
