// korvanite_dictgen SOURCE OUTPUT: writes a dictionary text as UTF-16 with
// byte-order mark and a fresh checksum line, as the tool carries it.
#include "foundation/checksum.h"
#include "foundation/protection_keys.h"
#include "foundation/textfile.h"

#include <QTextStream>

int main(int argc, char *argv[]) {
  QTextStream err(stderr);
  if (argc != 3) {
    err << "usage: korvanite_dictgen SOURCE OUTPUT" << Qt::endl;
    return 2;
  }
  const QString source = QString::fromLocal8Bit(argv[1]);
  const QString output = QString::fromLocal8Bit(argv[2]);
  QStringList lines;
  if (!TXT_ReadFile(source, lines) || lines.isEmpty()) {
    err << "cannot read \"" << source << "\"" << Qt::endl;
    return 1;
  }
  CHK_Append(lines, CHK_SEED_DICTIONARY);
  if (!TXT_WriteFile(output, lines, TTextEncoding::Utf16LE)) {
    err << "cannot write \"" << output << "\"" << Qt::endl;
    return 1;
  }
  return 0;
}
