#pragma once
// Where parameter list files go and how they are protected.
#include <QString>
#include <QStringList>

// WorkFolder + "Dataset/"; for an installed tool "Dataset/" in the user's
// documents folder.
QString DS_DatasetFolder();
// "TMV480Z_PRM__" + time stamp + the first free letter A..Z + ".txt" in
// folder (created if missing; WorkFolder when it cannot be).
QString DS_ExportFileName(const QString &folder);
// Checksum, seal and Base64. The checksum is taken over the lines as the
// seal will store them (in the ANSI code page chosen for the locale, no trailing blanks), so a list whose
// names hold other characters still verifies when it is read back.
void DS_ProtectList(QStringList &lines);
