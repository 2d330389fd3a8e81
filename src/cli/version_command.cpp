// korvanite-cli --version [--verbose].
#include "cli/version_command.h"

#include "cli/cli_command.h"
#include "foundation/version_record.h"
#include "seriallink/libftdi_backend.h"

int CLI_Version(QTextStream &out, bool verbose) {
  const TVersionRecord record = SYS_OwnVersionRecord();
  if (!verbose) {
    out << "korvanite-cli " << SYS_VersionText(record) << Qt::endl;
    return CLI_Success;
  }
  out << "version=" << SYS_VersionText(record) << '\n'
      << "record=" << record.major << '.' << record.minor << '.' << record.release << '.' << record.build
      << '\n'
      << "flags=0x" << QString::asprintf("%02X", record.flags) << '\n'
      << "qt=" << qVersion() << '\n'
      << "libftdi=" << FTDI_LibftdiVersionText() << '\n'
      << "result=OK" << Qt::endl;
  return CLI_Success;
}
