#pragma once
// Where a dictionary comes from: a file, or a built-in resource named
// "DICT_" + four decimal digits, written with a trailing "@" as a source.
#include <QString>
#include <QStringList>

// Makes the built-in dictionaries reachable; any number of calls.
void DICT_InitResources();
QString DICT_ResourceSource(int number);
bool DICT_IsBuiltIn(const QString &source);
// The source's text lines; false when it cannot be read.
bool DICT_ReadSource(const QString &source, QStringList &lines);
// WorkFolder + "Dict"; the per-user folder's "Dict" when the tool's own
// folder is the desktop or cannot be written (an installed tool), where a
// translator could not add files.
QString DICT_Folder();
// The dictionary files below folder ("Dict_*.txt", all subfolders), in
// name order; none when the folder is not usable.
QStringList DICT_FindFiles(const QString &folder);
