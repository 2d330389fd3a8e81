#pragma once
// Loading a shared library into a tool that may run as root: only a file
// that no one but root can change, in folders that no one but root can
// change, and exactly the file that was checked.
#include <QString>

// Resolves path (symbolic links included), opens the file once, checks the
// opened file and every folder of its resolved path (owned by root, not
// writable by group or others) and loads that same open file. Null with why
// set when the library is refused or does not load.
void *SYS_LoadTrustedLibrary(const QString &path, QString &why);
