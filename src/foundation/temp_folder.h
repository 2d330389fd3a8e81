#pragma once
// The tool's temporary folder may also hold files of the user's: only what
// the tool writes there (its protocol log and the "_name_.txt" files its
// jobs save) is the tool's to remove.
#include <QString>
#include <QStringList>

bool SYS_IsOwnTempFile(const QString &fileName);
// Removes the tool's own files directly in folder and returns the names of
// the other entries, subfolders included, which stay untouched.
QStringList SYS_CleanTempFolder(const QString &folder);
