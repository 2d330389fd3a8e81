// Build step: synthesises the tool's signal sounds from the recipe table and
// writes them with a Qt resource list into the build tree.
#include "sound_recipe.h"
#include "wave_synth.h"

#include "foundation/job.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>
#include <cstdio>

namespace {
constexpr int soundCount = 63;
constexpr int shortestMs = 50;
constexpr int longestMs = 400;

int fail(const QString &text) {
  std::fprintf(stderr, "soundgen: %s\n", qPrintable(text));
  return 1;
}

bool writeFile(const QString &path, const QByteArray &data) {
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

QByteArray resourceList(const QStringList &names) {
  QByteArray qrc("<RCC>\n  <qresource prefix=\"/sounds\">\n");
  for (const QString &name : names)
    qrc += QStringLiteral("    <file>%1.wav</file>\n").arg(name).toUtf8();
  qrc += "  </qresource>\n</RCC>\n";
  return qrc;
}
} // namespace

int main(int argc, char *argv[]) {
  if (argc != 4)
    return fail(QStringLiteral("usage: soundgen <recipes.txt> <output folder> <resource list>"));
  QFile input(QString::fromLocal8Bit(argv[1]));
  if (!input.open(QIODevice::ReadOnly | QIODevice::Text))
    return fail(QStringLiteral("cannot read %1").arg(input.fileName()));
  const QDir output(QString::fromLocal8Bit(argv[2]));
  if (!output.mkpath(QStringLiteral(".")))
    return fail(QStringLiteral("cannot create %1").arg(output.path()));

  QSet<QString> wanted;
  for (int index = 0; index < soundCount; ++index)
    wanted.insert(SND_Name(index));
  QStringList written;
  int lineNumber = 0;
  QTextStream lines(&input);
  while (!lines.atEnd()) {
    const QString line = lines.readLine();
    ++lineNumber;
    if (line.trimmed().isEmpty() || line.trimmed().startsWith('#'))
      continue;
    TSoundRecipe recipe;
    QString error;
    if (!SGEN_ParseRecipe(line, recipe, error))
      return fail(QStringLiteral("line %1: %2").arg(lineNumber).arg(error));
    if (!wanted.remove(recipe.name))
      return fail(QStringLiteral("line %1: %2 is unknown or repeated").arg(lineNumber).arg(recipe.name));
    if (recipe.totalMs() < shortestMs || recipe.totalMs() > longestMs)
      return fail(
          QStringLiteral("line %1: %2 lasts %3 ms").arg(lineNumber).arg(recipe.name).arg(recipe.totalMs()));
    if (!writeFile(output.filePath(recipe.name + QStringLiteral(".wav")),
                   SGEN_Wave(recipe, uint32_t(lineNumber))))
      return fail(QStringLiteral("cannot write %1.wav").arg(recipe.name));
    written.append(recipe.name);
  }
  if (!wanted.isEmpty())
    return fail(QStringLiteral("no recipe for %1").arg(QStringList(wanted.values()).join(' ')));
  if (!writeFile(QString::fromLocal8Bit(argv[3]), resourceList(written)))
    return fail(QStringLiteral("cannot write the resource list"));
  return 0;
}
