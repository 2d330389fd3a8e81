#include "cli/hex_info.h"

#include "cli/cli_output.h"
#include "cli/firmware_info_lines.h"
#include "firmware/firmware_info.h"

int CLI_HexInfo(const QStringList &lines, QTextStream &out, QTextStream &err) {
  TFIRMWARE_INFO info = FW_DescribeFirmware(lines);
  FW_AskTheUpdate(lines, info);
  if (info.readerCode == 0)
    for (const QString &line : CLI_FirmwareInfoLines(info))
      out << line << '\n';
  const bool accepted = info.updateCode == 0;
  out << "update=" << (accepted ? "accepted" : "refused") << '\n';
  if (!accepted)
    return CLI_Fail(out, err, info.updateCode, info.updateMessage);
  out << "update_crcs=" << CLI_CrcsText(info.updateCrcs) << '\n';
  return CLI_EndResult(out, true);
}
