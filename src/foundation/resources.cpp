#include "foundation/resources.h"

#include "foundation/textfile.h"

#include <QFile>

namespace {
QString resourcePath(const QString &name) { return QStringLiteral(":/raw/") + name; }
} // namespace

bool RES_Exists(const QString &name) { return QFile::exists(resourcePath(name)); }

QByteArray RES_LoadBytes(const QString &name) {
  QFile file(resourcePath(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool RES_LoadText(const QString &name, QStringList *lines) {
  if (!RES_Exists(name))
    return false;
  if (lines == nullptr)
    return true;
  *lines = TXT_DecodeLines(RES_LoadBytes(name));
  return !lines->isEmpty();
}
