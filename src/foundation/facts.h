#pragma once
// Process-wide facts fixed by the start-up: folders, settings file,
// version and the development flags. Folders end with "/".
#include <QDateTime>
#include <QString>
#include <cstdint>

struct TSysFacts {
  QString AppName;
  QString Application; // full path of the executable
  QString WorkFolder;
  QString AppTemp;
  QString AppData;
  QString TempFolder;
  QString AppSettings;
  QString DatasetFolder;
  QString AppVersion;
  QString AppStamp;
  QDateTime AppStampTime;
  bool Desk = false;
  bool Home = false;
  bool Devl = false;
  uint32_t Locale = 0;
  QString Country;
  bool Audio = false;
  int64_t PerfFrequency = 0;
  int DriveType = 0;
  QString RuleLine;
};

const TSysFacts &SYS_Facts();

// Who starts: the window owns the temporary folder, keeps the logs that no
// living process holds, empties it and starts a fresh log; a guest (a
// command line, perhaps beside a running window) leaves the folder as it is
// and starts a log of its own there.
enum class TStartRole { Owner, Guest };

// The foundation start-up: runs once (later calls do nothing). exePath
// defaults to the running executable; tests pass a path in a folder tree
// of their own. appName names the per-user folders; empty: the
// executable's base name.
void SYS_Startup(const QString &exePath = {}, TStartRole role = TStartRole::Owner,
                 const QString &appName = {});
void SYS_Shutdown();
// Forget the facts and the log so a test can start up again.
void SYS_ResetForTests();
