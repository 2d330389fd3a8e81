#pragma once
// The version signature of a PIC24 firmware image: the identity block of
// "_0xCA97_VERSION=" and "_0xCA97_SID=" entries packed two characters to a
// program word.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct TFW_SIGNATURE {
  bool ok = false; // loaded without a reader error and both tags found
  QString version;
  QString sid;
};

TFW_SIGNATURE FW_ReadSignature(const QStringList &lines);
// The signature in the first `stored` bytes of a loaded image.
TFW_SIGNATURE FW_ScanSignature(const QByteArray &image, uint32_t stored);
// The signature of the embedded "FIRMWARE" image, read from it when the
// tool was built.
TFW_SIGNATURE FW_EmbeddedSignature();

struct TPATTERN_MATCH {
  bool found = false;
  QByteArray text; // the matched bytes and what follows up to a 0 byte
};

// Wildcards: "#" digit, "$" letter or digit, "^" 0 byte, "|" D F S V,
// "~" any byte, "§" letter, "°" hex digit; letters match either case only
// through the wildcards. The text grows up to maxLength bytes; a longer
// match is kept whole.
TPATTERN_MATCH MEM_FindPattern(const QString &pattern, const QByteArray &bytes, int maxLength);
