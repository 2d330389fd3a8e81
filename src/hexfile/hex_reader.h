#pragma once
// Intel HEX text into a caller's memory image, placed by HEX byte address.
// The reader knows nothing of the PIC24 word layout and touches no files.
#include "foundation/error_object.h"

#include <QByteArray>
#include <QStringList>
#include <cstdint>

// Loads lines into buf, where buf[0] stands for HEX address bufOff. Only
// addresses in [adrMin, adrMax] are wanted; others are skipped when
// ignoreRange is set and are an error otherwise. mask, when given, gets
// 0xFF at every offset stored. Bytes past the end of buf or mask count as
// past bufSiz. Returns the first error's code, 0 on success; byt, aLo and
// aHi describe what was stored up to the stop.
int32_t hLoadFromTSLHex(const QStringList &lines, QByteArray &buf, QByteArray *mask, uint32_t bufOff,
                        uint32_t bufSiz, uint32_t adrMin, uint32_t adrMax, uint32_t &byt, uint32_t &aLo,
                        uint32_t &aHi, bool ignoreRange);

// The first error of the last read; stays until the next read.
const TERROR_OBJECT &hErrorObject();
// The line (from 1) of the last read's first error; 0 when it is no one
// line's (nothing stored) or there is none.
int32_t hErrorLine();
// The first error's message with its line: "line 21: data checksum".
QString hErrorText();
// Whether the last read met an end-of-file record: a text cut short reads
// without error up to its cut.
bool hReachedEndRecord();
