#include "seriallink/trusted_library_linux.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool onlyRootCanChange(const struct stat &info) {
  return info.st_uid == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString errnoText() { return QString::fromLocal8Bit(strerror(errno)); }

// Every folder from the root down to the file's own folder.
QString untrustedFolder(const QByteArray &resolved) {
  QByteArray folder = resolved;
  for (qsizetype slash = folder.lastIndexOf('/'); slash >= 0; slash = folder.lastIndexOf('/')) {
    folder.truncate(slash == 0 ? 1 : slash);
    struct stat info {};
    if (lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || !onlyRootCanChange(info))
      return QFile::decodeName(folder);
    if (slash == 0)
      break;
  }
  return {};
}
} // namespace

void *SYS_LoadTrustedLibrary(const QString &path, QString &why) {
  char buffer[PATH_MAX];
  if (realpath(QFile::encodeName(path).constData(), buffer) == nullptr) {
    why = QStringLiteral("cannot resolve %1: %2").arg(path, errnoText());
    return nullptr;
  }
  const QByteArray resolved(buffer);
  const int fd = open(resolved.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    why = QStringLiteral("cannot open %1: %2").arg(QFile::decodeName(resolved), errnoText());
    return nullptr;
  }
  struct stat info {};
  void *library = nullptr;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !onlyRootCanChange(info)) {
    why = QStringLiteral("%1 may be changed by other users than root").arg(QFile::decodeName(resolved));
  } else if (const QString folder = untrustedFolder(resolved); !folder.isEmpty()) {
    why = QStringLiteral("folder %1 of %2 may be changed by other users than root")
              .arg(folder, QFile::decodeName(resolved));
  } else {
    // Through the descriptor: the file that was checked is the file loaded,
    // whatever happens to the path meanwhile.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    library = dlopen(self.constData(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
      why = QStringLiteral("%1 does not load: %2")
                .arg(QFile::decodeName(resolved), QString::fromLocal8Bit(dlerror()));
  }
  close(fd);
  return library;
}
