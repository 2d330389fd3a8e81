#pragma once
// Files and folders dropped on the window are taken over as firmware or
// parameter files.
#include <QStringList>

// Files in drop order: a file as it is, a folder as every file below it;
// anything else, and names over 1023 characters, are skipped.
QStringList DROP_CollectFiles(const QStringList &items);
// Imports every collected file, then sound 30; sound 47 when none was found.
void DROP_ImportItems(const QStringList &items);
