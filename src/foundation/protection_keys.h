#pragma once
// The built-in secrets of the tool's own files, kept in one place: the
// checksum seeds and their mask, and the seal key of parameter list files.
#include "foundation/seal.h"

#include <QString>
#include <cstdint>

inline constexpr uint32_t CHK_SEED_DATASET = 0x5EA1D47B;
inline constexpr uint32_t CHK_SEED_DICTIONARY = 0x2C93E86F;
inline constexpr uint32_t CHK_SEED_MASK = 0xB5;

TSEAL_KEY SEAL_DefaultKey();
// The key of parameter list files: [Security] SealKey of the settings file,
// 40 hex digits k0 k1 k2 k3 delta (blanks allowed between them), the
// built-in key by default. Malformed text falls back to the built-in key.
TSEAL_KEY SEAL_DatasetKey();

// A key from the setting's text form; false when the text is malformed.
bool SEAL_KeyFromText(const QString &text, TSEAL_KEY &key);
