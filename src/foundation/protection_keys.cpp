#include "foundation/protection_keys.h"

#include "foundation/facts.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/strings.h"

#include <algorithm>

namespace {
constexpr int WORD_DIGITS = 8;
constexpr int KEY_WORDS = 5;

bool isHexDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}
} // namespace

TSEAL_KEY SEAL_DefaultKey() { return {0x7A3C91E5, 0x0D6B2F48, 0xC4E85A13, 0x96F1B72E, 0x3B9F5D27}; }

bool SEAL_KeyFromText(const QString &text, TSEAL_KEY &key) {
  const QString digits = STR_RemoveSpaces(text);
  if (digits.size() != WORD_DIGITS * KEY_WORDS)
    return false;
  uint32_t words[KEY_WORDS];
  for (int i = 0; i < KEY_WORDS; ++i) {
    const QString word = digits.mid(i * WORD_DIGITS, WORD_DIGITS);
    // Digit by digit: STR_HexToInt would take a "0x" or "$" prefix.
    if (!std::all_of(word.begin(), word.end(), isHexDigit))
      return false;
    words[i] = STR_HexToInt(word);
  }
  key = {words[0], words[1], words[2], words[3], words[4]};
  return true;
}

TSEAL_KEY SEAL_DatasetKey() {
  const TSEAL_KEY builtIn = SEAL_DefaultKey();
  TSEAL_KEY key;
  // The key is a secret: unlike other settings its default is not written
  // back into the settings file, and it never reaches the log.
  const QString text =
      INI_ReadRaw(SYS_Facts().AppSettings, QStringLiteral("Security"), QStringLiteral("SealKey"));
  if (text.isEmpty())
    return builtIn;
  if (SEAL_KeyFromText(text, key))
    return key;
  LOG_Write(QStringLiteral("[Security] SealKey=<malformed, not 40 hex digits; built-in key used>"));
  return builtIn;
}
