#pragma once
// Where the tool keeps its settings, temporary and work files, decided from
// the executable's path alone. An installed tool (its folder not the user's
// to write) works in the per-user folders. The start-up takes its facts from here; the
// command line asks the same for the window's executable, so both use one
// settings file and one log folder. Folders end with "/".
#include <QString>

struct TSysFolders {
  QString AppName;
  QString WorkFolder;
  QString AppTemp;
  QString AppData;
  QString TempFolder;
  QString AppSettings;
  QString DatasetFolder; // where exports go and the import dialog starts
  bool Desk = false;
  bool Home = false; // a developer's build tree: the project is the work folder
};

// Creates nothing. appName names the per-user folders and the settings
// file; empty: the executable's base name.
TSysFolders SYS_PlanFolders(const QString &exePath, const QString &appName = {});
