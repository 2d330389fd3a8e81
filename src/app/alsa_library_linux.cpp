#include "app/alsa_library_linux.h"

#include "seriallink/trusted_library_linux.h"

namespace {
QStringList resolve(void *library, TAlsa &f) {
  QStringList missing;
#define ALSA_RESOLVE(name)                                                                                   \
  if (!SYS_Resolve(library, #name, f.name))                                                                  \
    missing.append(QStringLiteral(#name));
  ALSA_FUNCTIONS(ALSA_RESOLVE)
#undef ALSA_RESOLVE
  return missing;
}
} // namespace

const TAlsa *PCM_Alsa(QString &why) {
  static const TSysFunctions<TAlsa> loaded = SYS_LoadFunctions(QStringLiteral(KORVANITE_ALSA_PATH), resolve);
  why = loaded.why;
  return loaded.usable ? &loaded.table : nullptr;
}
