#pragma once
// Sealed text: every line enciphered and written as hex under a header line
// "Absqualuation data=<" + 8 hex digits + ">". One running sum goes through
// all blocks of all lines, so adding or removing a line that holds a block
// breaks the seal; edited content is caught by the checksum inside.
#include <QStringList>
#include <cstdint>

struct TSEAL_KEY {
  uint32_t k0 = 0;
  uint32_t k1 = 0;
  uint32_t k2 = 0;
  uint32_t k3 = 0;
  // Step of the running sum.
  uint32_t delta = 0;
};

// Lines are taken in the ANSI code page; trailing blanks do not survive.
void SEAL_Text(QStringList &lines, const TSEAL_KEY &key);
// False, and the list untouched, when line 1 is no header. Otherwise the
// lines are opened in place, and false means that blocks were added or
// removed or the step is wrong: the lines are then garbage. The sum does not
// depend on k0..k3, so a wrong key word opens to garbage that only the
// checksum inside reveals.
bool SEAL_Open(QStringList &lines, const TSEAL_KEY &key);
