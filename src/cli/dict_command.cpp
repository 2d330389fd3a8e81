// korvanite-cli dict list | check FILE | text ID [--lang NAME]: the
// dictionaries as the window finds them, so a translator can check a new
// file without starting the window.
#include "cli/cli_command.h"
#include "cli/cli_output.h"

#include "dictionary/dict_source.h"
#include "dictionary/dict_text.h"
#include "dictionary/dictionary.h"
#include "foundation/checksum.h"
#include "foundation/facts.h"
#include "foundation/protection_keys.h"
#include "foundation/strings.h"

#include <QCommandLineParser>
#include <QSet>

namespace {

const QString referenceLanguage = QStringLiteral("English");

QString hex8(uint32_t value) { return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper(); }

// The closing lines; a failure names itself with code and message.
int finish(QTextStream &out, bool ok, const QString &message = {}) {
  return CLI_EndResult(out, ok, CLI_E_DICTIONARY, message);
}

// Lists the dictionaries as the window does at start.
int listDictionaries() { return DICT_Enumerate(DICT_Folder(), true, {}, false); }

int chosenBySystem() { return DICT_ChooseForSystem(SYS_Facts().Locale, SYS_Facts().Country); }

QString field(int index, int which) { return STR_GetField(DICT_List().value(index), which); }

int listCommand(QTextStream &out) {
  const int count = listDictionaries();
  const int chosen = chosenBySystem();
  for (int i = 0; i < count; ++i)
    out << i << (i == chosen ? " * " : "   ") << field(i, DICT_FieldLanguage) << " | "
        << field(i, DICT_FieldLocales) << " | " << field(i, DICT_FieldSource) << " | "
        << field(i, DICT_FieldTitle) << '\n';
  out << "folder=" << DICT_Folder() << '\n'
      << "locale=0x" << QStringLiteral("%1").arg(SYS_Facts().Locale, 4, 16, QLatin1Char('0')).toUpper()
      << '\n'
      << "country=" << SYS_Facts().Country << '\n'
      << "dictionaries=" << count << '\n'
      << "selected=" << field(chosen, DICT_FieldLanguage) << '\n';
  return finish(out, count > 0, QStringLiteral("no usable dictionary"));
}

QList<uint32_t> entryIds(const QStringList &lines) {
  QList<uint32_t> ids;
  for (const TDICT_LINE &line : DICT_ParseLines(lines))
    if (!line.continued)
      ids.append(line.id);
  return ids;
}

// The entries of the built-in English dictionary, the reference of a new one.
QList<uint32_t> referenceIds() {
  QStringList lines;
  TDICT_HEADER header;
  for (int number = 0; DICT_ReadSource(DICT_ResourceSource(number), lines); ++number)
    if (DICT_ReadHeader(lines, header) && header.language == referenceLanguage)
      return entryIds(lines);
  return {};
}

QString checksumState(const QStringList &lines) {
  const bool hasLine = std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
    return line.toUpper().contains(QStringLiteral("CHECKSUM=<"));
  });
  if (!hasLine)
    return QStringLiteral("missing");
  return CHK_Verify(lines, CHK_SEED_DICTIONARY) ? QStringLiteral("valid") : QStringLiteral("invalid");
}

int checkCommand(const QString &path, QTextStream &out, QTextStream &err) {
  QStringList lines;
  if (!DICT_ReadSource(path, lines)) {
    err << "cannot read \"" << path << "\"" << Qt::endl;
    out << "file=" << path << '\n';
    return finish(out, false, QStringLiteral("cannot read \"%1\"").arg(path));
  }
  TDICT_HEADER header;
  const bool valid = DICT_ReadHeader(lines, header);
  out << "file=" << path << '\n' << "header=" << (valid ? "valid" : "invalid") << '\n';
  if (!valid) {
    const QString why =
        QStringLiteral("the first four lines must be a title, [language], [locale codes] and [DICTIONARY]");
    err << why << Qt::endl;
    return finish(out, false, QStringLiteral("invalid header: ") + why);
  }
  const QList<uint32_t> ids = entryIds(lines);
  const QSet<uint32_t> present(ids.cbegin(), ids.cend());
  int missing = 0;
  for (uint32_t id : referenceIds()) {
    if (!present.contains(id)) {
      out << "missing " << hex8(id) << '\n';
      ++missing;
    }
  }
  // The checksum a file would carry as its last line.
  const uint32_t computed = CHK_Compute(lines, CHK_SEED_DICTIONARY).computed;
  const QString checksum = checksumState(lines);
  // A checksum line that does not match marks an edited or damaged file; a
  // file without one is still being written.
  const bool ok = checksum != QLatin1String("invalid");
  if (!ok)
    err << "the checksum line does not match the text: the file was edited or damaged; "
           "replace it with the checksum_line below after checking the text"
        << Qt::endl;
  out << "title=" << header.title << '\n'
      << "language=" << header.language << '\n'
      << "locales=" << header.locales.toUpper() << '\n'
      << "checksum=" << checksum << '\n'
      << "checksum_line=CheckSum=<" << hex8(computed) << ">\n"
      << "entries=" << ids.size() << '\n'
      << "missing=" << missing << '\n';
  return finish(out, ok, QStringLiteral("the checksum line does not match the text"));
}

int textCommand(const QString &idText, const QString &language, QTextStream &out, QTextStream &err) {
  QString digits = idText;
  if (digits.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
    digits.remove(0, 2);
  bool isNumber = false;
  const uint32_t id = digits.toUInt(&isNumber, 16);
  if (!isNumber || digits.size() > 8 || digits.contains(u'+') || digits.contains(u'-')) {
    err << "ID must be hex, with or without 0x: \"" << idText << "\"" << Qt::endl;
    return CLI_Usage;
  }
  const int count = listDictionaries();
  int index = chosenBySystem();
  if (!language.isEmpty()) {
    index = -1;
    for (int i = 0; i < count; ++i)
      if (field(i, DICT_FieldLanguage).compare(language, Qt::CaseInsensitive) == 0)
        index = i;
  }
  if (!DICT_Select(index)) {
    const QString why = QStringLiteral("no usable dictionary") +
                        (language.isEmpty() ? QString() : " for \"" + language + "\"");
    err << why << Qt::endl;
    out << "id=0x" << hex8(id) << '\n';
    return finish(out, false, why);
  }
  QStringList lines;
  const bool found = !DICT_Text(id, {}, &lines).isEmpty();
  if (found)
    for (const QString &line : lines)
      out << line << '\n';
  const QString missingText =
      QStringLiteral("the %1 dictionary has no text 0x%2").arg(field(index, DICT_FieldLanguage), hex8(id));
  if (!found)
    err << missingText << Qt::endl;
  out << "id=0x" << hex8(id) << '\n'
      << "language=" << field(index, DICT_FieldLanguage) << '\n'
      << "source=" << field(index, DICT_FieldSource) << '\n'
      << "lines=" << (found ? lines.size() : 0) << '\n';
  return finish(out, found, missingText);
}

} // namespace

int CLI_Dict(const QStringList &args, QTextStream &out, QTextStream &err) {
  QCommandLineParser parser;
  const QCommandLineOption langOption(QStringLiteral("lang"), QString(), QStringLiteral("NAME"));
  parser.addOption(langOption);
  if (!parser.parse(QStringList{QStringLiteral("dict")} + args)) {
    err << parser.errorText() << Qt::endl;
    return CLI_Usage;
  }
  const QStringList words = parser.positionalArguments();
  const QString action = words.value(0);
  const bool langAllowed = action == QLatin1String("text");
  const qsizetype wanted = action == QLatin1String("list") ? 1 : 2;
  if (!QStringList{"list", "check", "text"}.contains(action) || words.size() != wanted ||
      (parser.isSet(langOption) && !langAllowed)) {
    err << "usage: dict list | dict check FILE | dict text ID [--lang NAME]" << Qt::endl;
    return CLI_Usage;
  }
  if (action == QLatin1String("list"))
    return listCommand(out);
  if (action == QLatin1String("check"))
    return checkCommand(words[1], out, err);
  return textCommand(words[1], parser.value(langOption), out, err);
}
