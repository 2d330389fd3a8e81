#include "seriallink/libusb_library_linux.h"

#include "seriallink/trusted_library_linux.h"

namespace {
QStringList resolve(void *library, TLibusb &f) {
  QStringList missing;
#define LIBUSB_RESOLVE(name)                                                                                 \
  if (!SYS_Resolve(library, #name, f.name))                                                                  \
    missing.append(QStringLiteral(#name));
  LIBUSB_FUNCTIONS(LIBUSB_RESOLVE)
#undef LIBUSB_RESOLVE
  return missing;
}
} // namespace

const TLibusb *FTDI_Libusb(QString &why) {
  static const TSysFunctions<TLibusb> loaded =
      SYS_LoadFunctions(QStringLiteral(KORVANITE_LIBUSB_PATH), resolve);
  why = loaded.why;
  return loaded.usable ? &loaded.table : nullptr;
}
