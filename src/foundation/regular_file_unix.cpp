#include "foundation/regular_file.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString quoted(const QString &path) { return QLatin1Char('"') + path + QLatin1Char('"'); }
} // namespace

QByteArray FIL_ReadRegularFile(const QString &path, qint64 maxBytes, QString &error) {
  error.clear();
  // O_NONBLOCK so that opening a FIFO without a writer returns at once; the
  // type is then checked on what was opened, not on the name.
  const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = QStringLiteral("cannot open %1: %2").arg(quoted(path), QString::fromLocal8Bit(strerror(errno)));
    return {};
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    error = QStringLiteral("%1 is not a regular file").arg(quoted(path));
    return {};
  }
  if (info.st_size > maxBytes) {
    close(fd);
    error = QStringLiteral("%1 holds %2 bytes, more than the limit of %3 bytes")
                .arg(quoted(path))
                .arg(info.st_size)
                .arg(maxBytes);
    return {};
  }
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    close(fd);
    error = QStringLiteral("cannot read %1").arg(quoted(path));
    return {};
  }
  // Sized by the file, not by the limit: a read of the limit allocates that
  // much, megabytes for every small settings file.
  QByteArray data = file.read(std::min<qint64>(info.st_size, maxBytes) + 1);
  // A file that grows while it is read is read on, but only to the limit.
  if (data.size() > info.st_size && data.size() <= maxBytes)
    data += file.read(maxBytes + 1 - data.size());
  if (data.size() > maxBytes) {
    error = QStringLiteral("%1 grew beyond the limit of %2 bytes while it was read")
                .arg(quoted(path))
                .arg(maxBytes);
    return {};
  }
  return data;
}

QString FIL_RegularOutputProblem(const QString &path) {
  struct stat info {};
  if (lstat(QFile::encodeName(path).constData(), &info) != 0)
    return errno == ENOENT ? QString()
                           : QStringLiteral("cannot examine %1: %2")
                                 .arg(quoted(path), QString::fromLocal8Bit(strerror(errno)));
  // A symbolic link would be replaced by the new file, not written through.
  if (!S_ISREG(info.st_mode))
    return QStringLiteral("%1 exists and is not a regular file; not replaced").arg(quoted(path));
  return {};
}
