#pragma once
// Folder and file helpers. Folder paths passed out end with "/".
#include <QString>
#include <QStringList>
#include <functional>

bool FIL_FolderUsable(const QString &path);
bool FIL_ForceFolder(const QString &path);
// Appends the full paths of files matching mask (Windows wildcards, no
// case), subfolders first, and gives their number. depth < 0 is unlimited;
// limit <= 0 is none.
int FIL_ListFiles(const QString &folder, const QString &mask, QStringList &list, int depth, int limit);
QString FIL_SafeName(const QString &folder, const QString &name, const QString &extension);
QString FIL_StripExt(const QString &name);
QString FIL_UniqueName(const QString &fallbackFolder, const QString &folder, const QString &extension,
                       const QString &prefix);
QString FIL_WithSlash(const QString &folder);

// Hands a folder or file to the desktop's opener. SHL_OpenFile is false for
// a missing file; noProgram runs later when the desktop has no program for
// it (or no opener at all).
void SHL_OpenFolder(const QString &folder);
bool SHL_OpenFile(const QString &path, const std::function<void()> &noProgram = {});
