#include "foundation/folders.h"

#include "foundation/files.h"
#include "foundation/platform.h"
#include "foundation/version_record.h"

#include <QFileInfo>

namespace {
// An installed tool: its folder is not the user's to write to, belongs to
// another user, or lies in a system's program tree (a /usr/ tree, also one
// staged below a packaging root, or /opt/). Root (sudo) may write anywhere,
// yet must not leave settings, datasets and logs beside the programs, where
// removing the package would not find them.
bool isInstalled(const QString &exeFolder) {
  const QFileInfo folder(exeFolder);
  return exeFolder == QStringLiteral("/") || !folder.isWritable() || folder.ownerId() != SYS_UserId() ||
         exeFolder.contains(QLatin1String("/usr/")) || exeFolder.startsWith(QLatin1String("/opt/"));
}

// The executable's folder counts as the desktop when it is the desktop or
// the tool is installed: then its files live in the per-user folders.
bool isDesk(const QString &exeFolder) {
  const QString desktop = SYS_SpecialFolder(TSpecialFolder::Desktop);
  if (!desktop.isEmpty() && FIL_WithSlash(desktop).compare(exeFolder, Qt::CaseInsensitive) == 0)
    return true;
  return isInstalled(exeFolder);
}

// A developer's build tree: <project>/build/Debug/ or <project>/build/Release/
// makes the project folder the work folder.
bool leaveBuildFolder(QString &workFolder) {
  for (const QString &tail : {QStringLiteral("/build/Debug/"), QStringLiteral("/build/Release/")}) {
    if (workFolder.endsWith(tail, Qt::CaseInsensitive) && workFolder.size() > tail.size()) {
      workFolder.chop(tail.size() - 1);
      return true;
    }
  }
  return false;
}
} // namespace

TSysFolders SYS_PlanFolders(const QString &exePath, const QString &appName) {
  const QString exeFolder = FIL_WithSlash(QFileInfo(exePath).absolutePath());
  TSysFolders folders;
  folders.AppName = appName.isEmpty() ? SYS_AppBaseName(exePath) : appName;
  folders.AppTemp = FIL_WithSlash(SYS_SpecialFolder(TSpecialFolder::LocalAppData)) + folders.AppName + '/';
  folders.AppData = FIL_WithSlash(SYS_SpecialFolder(TSpecialFolder::RoamingAppData)) + folders.AppName + '/';
  // The Dataset and Dict folders and the firmware files beside the tool
  // cannot live in an installed tool's folder: they go with its settings.
  folders.WorkFolder = isInstalled(exeFolder) ? folders.AppData : exeFolder;
  folders.Desk = isDesk(exeFolder);
  folders.TempFolder = folders.Desk ? folders.AppTemp : exeFolder + QStringLiteral("Temp/");
  folders.Home = leaveBuildFolder(folders.WorkFolder);
  folders.AppSettings =
      (folders.Desk ? folders.AppData : folders.WorkFolder) + folders.AppName + QStringLiteral(".ini");
  // An installed tool's exports go where the user looks for documents, not
  // into a hidden settings folder.
  const QString documents = SYS_SpecialFolder(TSpecialFolder::Documents);
  folders.DatasetFolder =
      (isInstalled(exeFolder) && !documents.isEmpty() ? FIL_WithSlash(documents) : folders.WorkFolder) +
      QStringLiteral("Dataset/");
  return folders;
}
