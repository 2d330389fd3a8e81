#include "foundation/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
QString withoutTrailingSlash(QString path) {
  while (path.size() > 1 && path.endsWith('/'))
    path.chop(1);
  return path;
}

QString xdgFolder(const char *variable, const QString &fallbackBelowHome) {
  const QString value = qEnvironmentVariable(variable);
  if (!value.isEmpty() && QDir::isAbsolutePath(value))
    return withoutTrailingSlash(value);
  return QDir::homePath() + '/' + fallbackBelowHome;
}

struct TLocaleRow {
  const char *language;
  const char *territory; // empty: any territory of that language
  uint32_t lcid;
  const char *country;
};

// Windows locale ids and three-letter language names for the locales a
// technician is likely to run; the first row of a language is its fallback.
constexpr TLocaleRow localeTable[] = {
    {"de", "DE", 0x0407, "DEU"}, {"de", "AT", 0x0C07, "DEA"}, {"de", "CH", 0x0807, "DES"},
    {"en", "US", 0x0409, "ENU"}, {"en", "GB", 0x0809, "ENG"}, {"en", "AU", 0x0C09, "ENA"},
    {"en", "CA", 0x1009, "ENC"}, {"fr", "FR", 0x040C, "FRA"}, {"fr", "CH", 0x100C, "FRS"},
    {"fr", "BE", 0x080C, "FRB"}, {"it", "IT", 0x0410, "ITA"}, {"es", "ES", 0x0C0A, "ESN"},
    {"nl", "NL", 0x0413, "NLD"}, {"pl", "PL", 0x0415, "PLK"}, {"cs", "CZ", 0x0405, "CSY"},
    {"da", "DK", 0x0406, "DAN"}, {"sv", "SE", 0x041D, "SVE"}, {"fi", "FI", 0x040B, "FIN"},
    {"nb", "NO", 0x0414, "NOR"}, {"pt", "PT", 0x0816, "PTG"}, {"pt", "BR", 0x0416, "PTB"},
    {"hu", "HU", 0x040E, "HUN"}, {"ru", "RU", 0x0419, "RUS"}, {"tr", "TR", 0x041F, "TRK"},
    {"ja", "JP", 0x0411, "JPN"}, {"zh", "CN", 0x0804, "CHS"}, {"ko", "KR", 0x0412, "KOR"},
};

QString readFirstLine(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return QString::fromLatin1(file.readLine()).trimmed();
}

struct TMount {
  QString device;
  QString mountPoint;
  QString type;
};

// The mount that holds path: the longest mount point that is a prefix.
TMount mountOf(const QString &path) {
  TMount best;
  QFile mounts(QStringLiteral("/proc/self/mounts"));
  if (!mounts.open(QIODevice::ReadOnly))
    return best;
  const QString target = QFileInfo(path).absoluteFilePath() + '/';
  for (const QByteArray &raw : mounts.readAll().split('\n')) {
    const QList<QByteArray> fields = raw.split(' ');
    if (fields.size() < 3)
      continue;
    // The mount table escapes blanks as \040.
    QString point = QString::fromUtf8(fields[1]).replace(QStringLiteral("\\040"), QStringLiteral(" "));
    const QString prefix = point.endsWith('/') ? point : point + '/';
    if (target.startsWith(prefix) && point.size() >= best.mountPoint.size())
      best = {QString::fromUtf8(fields[0]), point, QString::fromUtf8(fields[2])};
  }
  return best;
}

bool blockDeviceRemovable(const QString &device) {
  if (!device.startsWith(QStringLiteral("/dev/")))
    return false;
  QString sysPath =
      QFileInfo(QStringLiteral("/sys/class/block/") + QFileInfo(device).fileName()).canonicalFilePath();
  if (sysPath.isEmpty())
    return false;
  if (QFile::exists(sysPath + QStringLiteral("/partition")))
    sysPath = QFileInfo(sysPath).path();
  return readFirstLine(sysPath + QStringLiteral("/removable")) == QStringLiteral("1");
}
} // namespace

QString SYS_GetEnv(const QString &name) {
  return qEnvironmentVariable(name.toLocal8Bit().constData()).remove(QChar(0));
}

QString SYS_SpecialFolder(TSpecialFolder id) {
  switch (id) {
  case TSpecialFolder::Desktop:
  case TSpecialFolder::DesktopDirectory:
    return withoutTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
  case TSpecialFolder::RoamingAppData: return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
  case TSpecialFolder::LocalAppData: return xdgFolder("XDG_CACHE_HOME", QStringLiteral(".cache"));
  case TSpecialFolder::Documents:
    return withoutTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  }
  return {};
}

QString SYS_OsVersionText() {
  QStringList words{QSysInfo::prettyProductName(), QSysInfo::kernelType(),
                    QStringLiteral("Build:") + QSysInfo::kernelVersion()};
  const QString arch = QSysInfo::currentCpuArchitecture();
  if (arch.contains(QStringLiteral("64")))
    words << QStringLiteral(", 64-bit");
  else if (arch == QStringLiteral("i386"))
    words << QStringLiteral(", 32-bit");
  words.removeAll(QString());
  return words.join(' ');
}

QString SYS_MacText() {
  QStringList macs;
  const QDir net(QStringLiteral("/sys/class/net"));
  for (const QString &name : net.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    const QString address = readFirstLine(net.filePath(name) + QStringLiteral("/address"));
    if (address.size() != 17 || address == QStringLiteral("00:00:00:00:00:00"))
      continue;
    macs << address.toUpper().replace(':', '-');
  }
  return macs.join('\r');
}

QString SYS_UserName() {
  if (const passwd *entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr)
    return QString::fromLocal8Bit(entry->pw_name).left(260);
  return SYS_GetEnv(QStringLiteral("USER")).left(260);
}

uint32_t SYS_VolumeSerial(const QString &path) {
  struct statvfs info {};
  if (statvfs(QFile::encodeName(path).constData(), &info) != 0)
    return 0;
  const auto id = uint64_t(info.f_fsid);
  return uint32_t(id ^ (id >> 32));
}

int SYS_DriveType(const QString &path) {
  if (!QFileInfo::exists(path))
    return 1;
  const TMount mount = mountOf(path);
  if (mount.type.isEmpty())
    return 0;
  static const QStringList remote{"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p"};
  if (remote.contains(mount.type))
    return 4;
  if (mount.type == QStringLiteral("iso9660") || mount.type == QStringLiteral("udf"))
    return 5;
  if (mount.type == QStringLiteral("tmpfs") || mount.type == QStringLiteral("ramfs"))
    return 6;
  return blockDeviceRemovable(mount.device) ? 2 : 3;
}

bool SYS_HasAudio() {
  // A sound server socket or an ALSA playback device.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && (QFile::exists(runtime + QStringLiteral("/pulse/native")) ||
                             QFile::exists(runtime + QStringLiteral("/pipewire-0"))))
    return true;
  const QDir snd(QStringLiteral("/dev/snd"));
  return !snd.entryList({QStringLiteral("pcmC*p")}, QDir::System).isEmpty();
}

QString SYS_RuleLine(int count, bool doubleLine) { return QString(qMax(count, 0), doubleLine ? '=' : '-'); }

QString SYS_ProcessorCount() {
  const QString fromEnvironment = SYS_GetEnv(QStringLiteral("NUMBER_OF_PROCESSORS"));
  return fromEnvironment.isEmpty() ? QString::number(QThread::idealThreadCount()) : fromEnvironment;
}

TLocaleId SYS_LocaleFromName(const QString &localeName) {
  // "de_DE.UTF-8@euro" -> language "de", territory "DE"
  QString name = localeName.section('.', 0, 0).section('@', 0, 0);
  const QString language = name.section('_', 0, 0).toLower();
  const QString territory = name.section('_', 1, 1).toUpper();
  const TLocaleRow *fallback = nullptr;
  for (const TLocaleRow &row : localeTable) {
    if (language != QLatin1String(row.language))
      continue;
    if (territory == QLatin1String(row.territory))
      return {row.lcid, QString::fromLatin1(row.country)};
    if (fallback == nullptr)
      fallback = &row;
  }
  if (fallback != nullptr)
    return {fallback->lcid, QString::fromLatin1(fallback->country)};
  return {};
}

TLocaleId SYS_ProcessLocale() {
  for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty())
      return SYS_LocaleFromName(value);
  }
  return {};
}

uint32_t SYS_UserId() { return uint32_t(::getuid()); }
