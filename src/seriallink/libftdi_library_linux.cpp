#include "seriallink/libftdi_library_linux.h"

#include "seriallink/trusted_library_linux.h"

namespace {
QStringList resolve(void *library, TLibftdi &f) {
  QStringList missing;
#define LIBFTDI_RESOLVE(name)                                                                                \
  if (!SYS_Resolve(library, #name, f.name))                                                                  \
    missing.append(QStringLiteral(#name));
  LIBFTDI_FUNCTIONS(LIBFTDI_RESOLVE)
#undef LIBFTDI_RESOLVE
  return missing;
}
} // namespace

QString FTDI_LibftdiPath() { return QStringLiteral(KORVANITE_LIBFTDI_PATH); }

const TLibftdi *FTDI_Libftdi(QString &why) {
  // Adapters hold contexts of the library until the process ends.
  static const TSysFunctions<TLibftdi> loaded = SYS_LoadFunctions(FTDI_LibftdiPath(), resolve);
  why = loaded.why;
  return loaded.usable ? &loaded.table : nullptr;
}
