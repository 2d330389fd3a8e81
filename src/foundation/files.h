#pragma once
// Folder and file helpers. Folder paths passed out end with "/".
#include <QString>
#include <QStringList>
#include <functional>

// Called every `period` entries with the number listed so far; true aborts.
using TFindCallback = std::function<bool(int listed)>;

bool FIL_FolderUsable(const QString &path);
bool FIL_ForceFolder(const QString &path);
// Collects full paths of files matching mask (Windows wildcards, no case),
// subfolders first. depth < 0 is unlimited; limit <= 0 is none.
int FIL_FindFiles(const QString &folder, const QString &mask, QStringList &list, int depth, bool clear,
                  const TFindCallback &callback, int period, int limit, bool &abort);
int FIL_ListFiles(const QString &folder, const QString &mask, QStringList &list, int depth, int limit);
int FIL_FolderDepth(const QString &path);
void FIL_DeleteFile(const QString &path);
int FIL_CleanFolder(const QString &folder, const QString &mask, int limit);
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
