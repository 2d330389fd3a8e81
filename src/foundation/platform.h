#pragma once
// What the start-up asks of the operating system, answered the Linux way.
#include <QString>
#include <cstdint>

enum class TSpecialFolder { Desktop, DesktopDirectory, RoamingAppData, LocalAppData, Documents };

QString SYS_GetEnv(const QString &name);
// Without a trailing separator; empty when there is none.
QString SYS_SpecialFolder(TSpecialFolder id);
QString SYS_OsVersionText();
QString SYS_MacText();
QString SYS_UserName();
// The user the process runs as (its real user id).
uint32_t SYS_UserId();
uint32_t SYS_VolumeSerial(const QString &path);
// 0 UNKNOWN, 1 NOROOTDIR, 2 REMOVABLE, 3 FIXED, 4 REMOTE, 5 CDROM, 6 RAMDISK
int SYS_DriveType(const QString &path);
bool SYS_HasAudio();
QString SYS_RuleLine(int count, bool doubleLine);
QString SYS_ProcessorCount();

struct TLocaleId {
  uint32_t lcid = 0x0409;
  QString country = QStringLiteral("ENU");
};
// From the process locale (LC_ALL, LC_MESSAGES, LANG), e.g. "de_DE.UTF-8".
TLocaleId SYS_LocaleFromName(const QString &localeName);
TLocaleId SYS_ProcessLocale();
