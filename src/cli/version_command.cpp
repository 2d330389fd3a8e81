// korvanite-cli --version: the version record of this executable and the
// versions of the libraries it runs with.
#include "cli/version_command.h"

#include "cli/cli_command.h"
#include "foundation/version_record.h"
#include "seriallink/libftdi_backend.h"

#include <QCoreApplication>

int CLI_Version(QTextStream &out) {
  const QString self = QCoreApplication::applicationFilePath();
  TVersionRecord record;
  const bool known = FIL_VersionInfo(self, record);
  out << "version=" << SYS_VersionText(self) << '\n';
  if (known)
    out << "record=" << record.major << '.' << record.minor << '.' << record.release << '.' << record.build
        << '\n'
        << "flags=0x" << QString::asprintf("%02X", record.flags) << '\n';
  out << "qt=" << qVersion() << '\n'
      << "libftdi=" << FTDI_LibftdiVersionText() << '\n'
      << "result=" << (known ? "OK" : "FAIL") << Qt::endl;
  return known ? CLI_Success : CLI_Failure;
}
