#include "foundation/log_hold.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The descriptor still names the file at path: nobody moved or replaced
// it between the open and the lock.
bool stillAt(int fd, const QString &path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

int lockRetrying(int fd, int operation) {
  int result = 0;
  do
    result = ::flock(fd, operation);
  while (result != 0 && errno == EINTR);
  return result;
}
} // namespace

TLogHold::~TLogHold() { release(); }

bool TLogHold::lockAt(const QString &path, int operation) {
  release();
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return false;
  if (lockRetrying(fd, operation) != 0 || !stillAt(fd, path)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  path_ = path;
  return true;
}

bool TLogHold::hold(const QString &path) { return lockAt(path, LOCK_SH); }

bool TLogHold::take(const QString &path) { return lockAt(path, LOCK_EX | LOCK_NB); }

void TLogHold::release() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  path_.clear();
}
