#include "cli/firmware_info_lines.h"

#include "foundation/bytes.h"
#include "icsp/pic_state.h"

namespace {
QString orNone(const QString &text) { return text.isEmpty() ? QStringLiteral("none") : text; }

QString rangesText(const std::vector<TCrcRange> &ranges) {
  QStringList texts;
  for (const TCrcRange &range : ranges)
    texts << UPD_RangeText(range);
  return texts.join(QLatin1Char(' '));
}

// whole, incomplete or missing, and the rows it has of its own.
QString bootAreaText(const TFIRMWARE_INFO &info) {
  const QString state = info.bootRows == 0                    ? QStringLiteral("missing")
                        : info.bootRows == info.bootRowsTotal ? QStringLiteral("whole")
                                                              : QStringLiteral("incomplete");
  return QStringLiteral("%1 (%2 of %3 rows)").arg(state).arg(info.bootRows).arg(info.bootRowsTotal);
}
} // namespace

QString CLI_CrcsText(const std::vector<TCrcRange> &ranges) {
  QStringList texts;
  for (const TCrcRange &range : ranges)
    texts << UPD_RangeText(range) + QStringLiteral(":0x") + PIC_Hex(range.expected, 4);
  return orNone(texts.join(QLatin1Char(' ')));
}

QStringList CLI_FirmwareInfoLines(const TFIRMWARE_INFO &info) {
  const QString built =
      info.built.isValid() ? info.built.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("none");
  const QString vector = info.resetVectorIsGoto ? QStringLiteral("goto 0x") + PIC_Hex(info.resetTarget, 6)
                                                : QStringLiteral("none");
  return {QStringLiteral("version=") + orNone(info.version),
          QStringLiteral("sid=") + orNone(info.sid),
          QStringLiteral("built=") + built,
          QStringLiteral("rows=%1").arg(info.rows),
          QStringLiteral("ranges=") + orNone(rangesText(info.ranges)),
          QStringLiteral("boot_area=") + bootAreaText(info),
          QStringLiteral("reset_vector=") + vector,
          QStringLiteral("config=") + orNone(BYT_ToHex(info.configBytes)),
          QStringLiteral("executive_rows=%1").arg(info.executiveRows),
          QStringLiteral("crcs=") + CLI_CrcsText(info.ranges)};
}
