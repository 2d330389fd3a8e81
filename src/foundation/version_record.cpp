#include "foundation/version_record.h"

#include "foundation/files.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#define KV_STR2(x) #x
#define KV_STR(x) KV_STR2(x)

// This executable's own record, kept in the binary for FIL_VersionInfo to find.
[[maybe_unused]] __attribute__((used)) static const char ownVersionRecord[] =
    "KORVANITE-VERSION-RECORD:" KV_STR(KORVANITE_VERSION_MAJOR) "." KV_STR(
        KORVANITE_VERSION_MINOR) "." KV_STR(KORVANITE_VERSION_PATCH) ".0:" KV_STR(KORVANITE_VERSION_FLAGS) ";";

bool FIL_VersionInfo(const QString &path, TVersionRecord &record) {
  record = {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  const QByteArray content = file.readAll();
  // The search text also stands alone in this binary; only a complete
  // record counts.
  static const QRegularExpression pattern(
      QStringLiteral("KORVANITE-VERSION-RECORD:(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5}):"
                     "(?:0[xX])?([0-9A-Fa-f]{1,8});"));
  qsizetype from = 0;
  const QByteArray marker("KORVANITE-VERSION-RECORD:");
  while ((from = content.indexOf(marker, from)) >= 0) {
    const QString candidate = QString::fromLatin1(content.mid(from, 80));
    const QRegularExpressionMatch match = pattern.match(candidate, 0, QRegularExpression::NormalMatch,
                                                        QRegularExpression::AnchorAtOffsetMatchOption);
    if (match.hasMatch()) {
      record.major = uint16_t(match.captured(1).toUInt());
      record.minor = uint16_t(match.captured(2).toUInt());
      record.release = uint16_t(match.captured(3).toUInt());
      record.build = uint16_t(match.captured(4).toUInt());
      record.flags = match.captured(5).toUInt(nullptr, 16);
      return true;
    }
    from += marker.size();
  }
  return false;
}

TVersionRecord SYS_OwnVersionRecord() {
  // The flags stand in the record as hex digits without a prefix.
  return {KORVANITE_VERSION_MAJOR, KORVANITE_VERSION_MINOR, KORVANITE_VERSION_PATCH, 0,
          uint32_t(QByteArrayLiteral(KV_STR(KORVANITE_VERSION_FLAGS)).toUInt(nullptr, 16))};
}

QString SYS_VersionText(const QString &path) {
  TVersionRecord record;
  return FIL_VersionInfo(path, record) ? SYS_VersionText(record) : QStringLiteral("(unknown)");
}

QString SYS_VersionText(const TVersionRecord &record) {
  QString text =
      QStringLiteral("V%1.%2").arg(record.major, 2, 10, QChar('0')).arg(record.minor, 2, 10, QChar('0'));
  if (record.flags & 0x01)
    text += QStringLiteral(".debug");
  if (record.flags & 0x02)
    text += QStringLiteral(".beta");
  if (record.flags & 0x08)
    text += QStringLiteral(".private");
  if (record.flags & 0x20)
    text += QStringLiteral(".special");
  if (record.flags & TVersionRecord::TestImages)
    text += QStringLiteral(" (test image)");
  return text;
}

QString SYS_AppBaseName(const QString &path) {
  QString name = FIL_StripExt(QFileInfo(path).fileName());
  while (name.size() >= 2 && name.back().isDigit())
    name.chop(1);
  return name;
}
