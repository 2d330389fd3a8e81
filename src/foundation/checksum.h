#pragma once
// Checksum lines that catch edited or damaged text: "CheckSum=<" + 8 hex
// digits + ">" anywhere in a list of lines. Line numbers are 1-based and
// count every line, the checksum line included.
#include <QString>
#include <QStringList>
#include <cstdint>

struct TCHK_SUM {
  uint32_t computed = 0;
  // The value of the first checksum line; 0 when there is none.
  uint32_t stored = 0;
};

uint32_t CHK_LineHash(const QString &line, int lineNo, uint32_t seed);
TCHK_SUM CHK_Compute(const QStringList &lines, uint32_t seed);
// False for an empty list.
bool CHK_Verify(const QStringList &lines, uint32_t seed);
// Replaces all checksum lines by one new checksum line at the end.
void CHK_Append(QStringList &lines, uint32_t seed);
// Removes every line that, without blanks and upper-cased, holds a checksum.
void CHK_Strip(QStringList &lines);
