// korvanite-cli --version: the version record of this executable and the
// versions of the libraries it runs with.
#include "cli/version_command.h"

#include "cli/cli_command.h"
#include "foundation/version_record.h"
#include "seriallink/libftdi_backend.h"

int CLI_Version(QTextStream &out) {
  const TVersionRecord record = SYS_OwnVersionRecord();
  out << "version=" << SYS_VersionText(record) << '\n'
      << "record=" << record.major << '.' << record.minor << '.' << record.release << '.' << record.build
      << '\n'
      << "flags=0x" << QString::asprintf("%02X", record.flags) << '\n'
      << "qt=" << qVersion() << '\n'
      << "libftdi=" << FTDI_LibftdiVersionText() << '\n'
      << "result=OK" << Qt::endl;
  return CLI_Success;
}
