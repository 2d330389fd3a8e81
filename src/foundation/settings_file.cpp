#include "foundation/settings_file.h"

#include "foundation/facts.h"
#include "foundation/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {
bool isUtf16(TTextEncoding encoding) {
  return encoding == TTextEncoding::Utf16LE || encoding == TTextEncoding::Utf16BE;
}
} // namespace

QString SYS_SettingsFile() { return SYS_Facts().AppSettings; }

bool SYS_PrepareSettingsFile(const QString &path) {
  if (!QFileInfo::exists(path))
    return TXT_WriteFile(path, {QStringLiteral("[Config]")}, TTextEncoding::Utf16LE);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  const QByteArray data = file.readAll();
  // Files edited on this system are UTF-8 without a mark; read them as such
  // rather than garble their non-ASCII text.
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString asUtf8 = utf8.decode(data);
  TTextEncoding found = TTextEncoding::Ansi;
  const QStringList lines =
      TXT_DecodeLines(data, &found, utf8.hasError() ? TTextEncoding::Ansi : TTextEncoding::Utf8);
  return isUtf16(found) || TXT_WriteFile(path, lines, TTextEncoding::Utf16LE);
}
