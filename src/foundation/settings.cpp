#include "foundation/settings.h"

#include "foundation/ansi.h"
#include "foundation/facts.h"
#include "foundation/foundation_state.h"
#include "foundation/log.h"
#include "foundation/textfile.h"

#include <QFile>
#include <QSet>

namespace {
struct TIniFile {
  QStringList lines;
  TTextEncoding encoding = TTextEncoding::Utf16LE; // new files are UTF-16
};

TIniFile loadIni(const QString &path) {
  TIniFile ini;
  if (QFile::exists(path))
    TXT_ReadFile(path, ini.lines, &ini.encoding);
  return ini;
}

// The section name of a "[name]" line, or a null string for other lines.
QString sectionOf(const QString &line) {
  const QString trimmed = line.trimmed();
  if (trimmed.startsWith('[') && trimmed.endsWith(']'))
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
  return {};
}

bool keyMatches(const QString &line, const QString &key, QString *value) {
  const qsizetype eq = line.indexOf('=');
  if (eq < 0 || line.trimmed().startsWith(';'))
    return false;
  if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
    return false;
  if (value != nullptr)
    *value = line.mid(eq + 1).trimmed();
  return true;
}

// Line index of the key inside the section, -1 when absent. sectionEnd is
// the index after the section's last non-blank line, -1 without section.
qsizetype findKey(const QStringList &lines, const QString &section, const QString &key, QString *value,
                  qsizetype *sectionEnd) {
  bool inside = false;
  bool seen = false;
  if (sectionEnd != nullptr)
    *sectionEnd = -1;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString name = sectionOf(lines[i]);
    if (!name.isNull()) {
      if (seen && inside)
        return -1; // only the first section of that name counts
      inside = name.compare(section, Qt::CaseInsensitive) == 0;
      seen = seen || inside;
      if (inside && sectionEnd != nullptr)
        *sectionEnd = i + 1;
      continue;
    }
    if (!inside)
      continue;
    if (keyMatches(lines[i], key, value))
      return i;
    if (!lines[i].trimmed().isEmpty() && sectionEnd != nullptr)
      *sectionEnd = i + 1;
  }
  return -1;
}

void reportWriteFailure(const QString &file) {
  QSet<QString> &reported = FOUNDATION().unwritableSettings;
  if (reported.contains(file))
    return;
  reported.insert(file);
  LOG_Write(QStringLiteral("settings file cannot be written=<%1>").arg(file));
}
} // namespace

QString INI_ReadRaw(const QString &file, const QString &section, const QString &key) {
  if (file.isEmpty())
    return {};
  QString value;
  findKey(loadIni(file).lines, section, key, &value, nullptr);
  return value;
}

bool INI_WriteValue(const QString &file, const QString &section, const QString &key, const QString &value) {
  if (file.isEmpty())
    return false;
  TIniFile ini = loadIni(file);
  qsizetype sectionEnd = -1;
  const qsizetype at = findKey(ini.lines, section, key, nullptr, &sectionEnd);
  const QString line = key + '=' + value;
  // Rewriting a file to the same bytes costs a disk sync: the start and the
  // close-down of the window each save several unchanged values.
  if (at >= 0 && ini.lines[at] == line)
    return true;
  if (at >= 0) {
    ini.lines[at] = line;
  } else if (sectionEnd >= 0) {
    ini.lines.insert(sectionEnd, line);
  } else {
    if (!ini.lines.isEmpty() && !ini.lines.last().trimmed().isEmpty())
      ini.lines.append(QString());
    ini.lines.append('[' + section + ']');
    ini.lines.append(line);
  }
  // A value the file's 8-bit code page cannot hold would come back as "?":
  // the file becomes UTF-16 instead, keeping every line.
  if (ini.encoding == TTextEncoding::Ansi && ANSI_Decode(ANSI_Encode(line)) != line)
    ini.encoding = TTextEncoding::Utf16LE;
  if (TXT_WriteFile(file, ini.lines, ini.encoding))
    return true;
  reportWriteFailure(file);
  return false;
}

QString INI_ReadValue(const QString &file, const QString &section, const QString &key,
                      const QString &defaultValue) {
  if (file.isEmpty())
    return {};
  const QString value = INI_ReadRaw(file, section, key);
  if (!value.isEmpty())
    return value;
  // An unwritable file still yields the default; the tool goes on.
  if (!INI_WriteValue(file, section, key, defaultValue))
    return defaultValue;
  return INI_ReadRaw(file, section, key);
}

QString CFG_ReadValue(const QString &section, const QString &key, const QString &defaultValue) {
  return INI_ReadValue(SYS_Facts().AppSettings, section, key, defaultValue);
}

bool CFG_WriteValue(const QString &section, const QString &key, const QString &value) {
  return INI_WriteValue(SYS_Facts().AppSettings, section, key, value);
}
