#pragma once
// Loading a shared library into a tool that may run as root: only a file
// that no one but root can change, in folders that no one but root can
// change, and exactly the file that was checked.
#include <QString>
#include <QStringList>

#include <dlfcn.h>

// Resolves path (symbolic links included), opens the file once, checks the
// opened file and every folder of its resolved path (owned by root, not
// writable by group or others) and loads that same open file. Null with why
// set when the library is refused or does not load.
void *SYS_LoadTrustedLibrary(const QString &path, QString &why);

// Points target at the library's symbol; false when it has none.
template <typename F> bool SYS_Resolve(void *library, const char *symbol, F &target) {
  target = reinterpret_cast<F>(dlsym(library, symbol));
  return target != nullptr;
}

// A library of plain functions, loaded through the trusted loader for the
// rest of the process: resolve points the table's members at their symbols
// and returns the names it did not find. usable false with why set when
// the library is missing, refused or lacks a function.
template <typename Table> struct TSysFunctions {
  Table table;
  bool usable = false;
  QString why;
};

template <typename Table>
TSysFunctions<Table> SYS_LoadFunctions(const QString &path,
                                       QStringList (*resolve)(void *library, Table &table)) {
  TSysFunctions<Table> loaded;
  void *library = SYS_LoadTrustedLibrary(path, loaded.why);
  if (library == nullptr)
    return loaded;
  if (const QStringList missing = resolve(library, loaded.table); !missing.isEmpty()) {
    loaded.why = path + QStringLiteral(" lacks ") + missing.join(QStringLiteral(", "));
    dlclose(library);
    return loaded;
  }
  loaded.usable = true;
  return loaded;
}
