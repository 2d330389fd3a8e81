#include "foundation/facts.h"

#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/log_keep.h"
#include "foundation/platform.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "foundation/temp_folder.h"
#include "foundation/tick.h"
#include "foundation/version_record.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
TSysFacts facts;
int startCount = 0;

QString runningExecutable() {
  if (QCoreApplication::instance() != nullptr)
    return QCoreApplication::applicationFilePath();
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// A guest's run has a log of its own, kept when it ends; start time and
// process id tell runs apart.
QString guestLogName() {
  return QStringLiteral("_protocol_%1-%2.log")
      .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")))
      .arg(QCoreApplication::applicationPid());
}

QString yesNo(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

QString hexText(uint64_t value, int digits) {
  return QStringLiteral("%1").arg(value, digits, 16, QChar('0')).toUpper();
}

QString countsText(int64_t counts) { return hexText(uint64_t(counts), 16) + ',' + QString::number(counts); }

QString driveTypeName(int type) {
  return STR_LookupKey(
      QString::number(type),
      QStringLiteral("0:UNKNOWN,1:NOROOTDIR,2:REMOVABLE,3:FIXED,4:REMOTE,5:CDROM,6:RAMDISK"));
}

bool switchOn(const QString &key) {
  return STR_ToBool(
      INI_ReadValue(facts.AppSettings, QStringLiteral("DebugLogging"), key, QStringLiteral("0")));
}

void writeReport() {
  const TSysFacts &f = facts;
  const int64_t frequency = f.PerfFrequency;
  const QStringList report{
      QStringLiteral("Now=<%1>").arg(FMT_FileStamp(QDateTime::currentDateTime())),
      QStringLiteral("Application=<%1>").arg(f.Application),
      QStringLiteral("AppVersion=<%1>").arg(f.AppVersion),
      QStringLiteral("AppStamp=<%1>").arg(f.AppStamp),
      QStringLiteral("AppName=<%1>").arg(f.AppName),
      QStringLiteral("AppTemp=<%1>").arg(f.AppTemp),
      QStringLiteral("AppData=<%1>").arg(f.AppData),
      QStringLiteral("WorkFolder=<%1>").arg(f.WorkFolder),
      QStringLiteral("TempFolder=<%1>").arg(f.TempFolder),
      QStringLiteral("AppSettings=<%1>").arg(f.AppSettings),
      QStringLiteral("DriveType=<%1>").arg(driveTypeName(f.DriveType)),
      QStringLiteral("OperatingSystem=<%1>").arg(SYS_OsVersionText()),
      QStringLiteral("Processors=<%1>").arg(SYS_ProcessorCount()),
      QStringLiteral("PlatformID=<%1>").arg(hexText(SYS_VolumeSerial(QStringLiteral("/")), 8)),
      QStringLiteral("MAC=<%1>").arg(SYS_MacText()),
      QStringLiteral("Locale=<0x%1>").arg(hexText(f.Locale, 4)),
      QStringLiteral("Country=<%1>").arg(f.Country),
      QStringLiteral("Audio=<%1>").arg(yesNo(f.Audio)),
      QStringLiteral("StartTick=<%1>").arg(hexText(LOG_StartTick(), 8)),
      QStringLiteral("tBase=<%1>").arg(countsText(frequency)),
      QStringLiteral("t1=<%1>").arg(countsText(SYS_PerfCounts(1000))),
      QStringLiteral("t1M=<%1>").arg(countsText(SYS_PerfCounts(1000000))),
      QStringLiteral("User=<%1>").arg(SYS_UserName()),
      QStringLiteral("Home=<%1>").arg(yesNo(f.Home)),
      QStringLiteral("Desk=<%1>").arg(yesNo(f.Desk)),
      QStringLiteral("Devl=<%1>").arg(yesNo(f.Devl)),
      f.RuleLine,
  };
  for (const QString &line : report)
    LOG_Write(line);
}
} // namespace

const TSysFacts &SYS_Facts() { return facts; }

void SYS_Startup(const QString &exePath, TStartRole role, const QString &appName) {
  if (startCount++ > 0)
    return;
  const QString application = exePath.isEmpty() ? runningExecutable() : exePath;
  const QFileInfo exe(application);
  const TSysFolders folders = SYS_PlanFolders(application, appName);

  facts.Application = application;
  facts.AppName = folders.AppName;
  facts.WorkFolder = folders.WorkFolder;
  facts.AppTemp = folders.AppTemp;
  facts.AppData = folders.AppData;
  facts.Desk = folders.Desk;
  facts.TempFolder = folders.TempFolder;
  if (facts.Desk) {
    FIL_ForceFolder(facts.AppTemp);
    FIL_ForceFolder(facts.AppData);
  }
  FIL_ForceFolder(facts.TempFolder);
  QStringList kept;
  if (role == TStartRole::Owner) {
    LOG_SetFileName(facts.TempFolder + QStringLiteral("_protocol_.log"));
    LOG_KeepLeftovers(facts.TempFolder);
    kept = SYS_CleanTempFolder(facts.TempFolder);
  } else {
    LOG_SetFileName(facts.TempFolder + guestLogName());
  }
  LOG_New();
  for (const QString &name : kept)
    LOG_Write(QStringLiteral("tempKept=<%1>").arg(name));
  facts.RuleLine = SYS_RuleLine(100, false);

  facts.Home = folders.Home;
  facts.DriveType = SYS_DriveType(FIL_WithSlash(exe.absolutePath()));
  facts.AppSettings = folders.AppSettings;
  facts.DatasetFolder = folders.DatasetFolder;
  const bool ticks = switchOn(QStringLiteral("Ticks"));
  const bool stamp = switchOn(QStringLiteral("Stamp"));
  const bool dTime = switchOn(QStringLiteral("dTime"));
  LOG_SetSwitches(stamp, ticks, dTime);
  LOG_RestartTicks();

  // A developer switches development mode on with <WorkFolder><exe name>.devl.
  facts.Devl = QFileInfo::exists(facts.WorkFolder + FIL_StripExt(exe.fileName()) + QStringLiteral(".devl"));
  facts.Home = facts.Home || facts.Devl;
  // The running tool knows its own record; only another file is scanned.
  facts.AppVersion =
      exePath.isEmpty() ? SYS_VersionText(SYS_OwnVersionRecord()) : SYS_VersionText(application);
  facts.AppStampTime = exe.lastModified();
  facts.AppStamp = facts.AppStampTime.isValid() ? FMT_FileStamp(facts.AppStampTime) : QString();
  facts.PerfFrequency = SYS_PerfFrequency();
  const TLocaleId locale = SYS_ProcessLocale();
  facts.Locale = locale.lcid;
  facts.Country = locale.country.toUpper();
  facts.Audio = SYS_HasAudio();
  writeReport();
}

void SYS_Shutdown() { facts = TSysFacts{}; }

void SYS_ResetForTests() {
  facts = TSysFacts{};
  startCount = 0;
  LOG_Reset();
}
