// korvanite-cli dict: a copy of the tool in a folder of its own, with a Dict
// folder beside it as a translator would fill it.
#include "cli_run.h"
#include "dictionary/dict_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs dict list, dict check and dict text as a real process and reads stdout, stderr and the exit
// status. SetUp puts the tool into a temporary folder; a test then writes dictionaries with write,
// calls run with a locale and picks key=value lines from the output with value. A dictionary meant
// for list or text must be written before the run. GoogleTest makes a new fixture for each test,
// so no test sees another's files.
class CliDict : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(QFile::copy(QStringLiteral(KORVANITE_CLI_PATH), tool())); }
  QString tool() const { return dir.filePath(QStringLiteral("korvanite-cli")); }
  QString dictFolder() const { return dir.filePath(QStringLiteral("Dict")); }
  // Creates the folders on the way, such as Dict/more, and returns the path for use inside an
  // argument list. The ASSERT macros need a function that returns void, hence EXPECT.
  QString write(const QString &path, const QStringList &lines) const {
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    EXPECT_TRUE(TXT_WriteFile(path, lines, TTextEncoding::Utf16LE));
    return path;
  }
  TRun run(const QStringList &args, const char *locale = "en_US.UTF-8") const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL outranks LANG and the other LC_ variables, so the locale passed in counts whatever
    // those say.
    environment.insert(QStringLiteral("LC_ALL"), QLatin1String(locale));
    return runProgram(tool(), QStringList{QStringLiteral("dict")} + args, environment);
  }
  static QString value(const TRun &run, const QString &key) {
    for (const QString &line : run.out.split(u'\n'))
      if (line.startsWith(key + u'='))
        return line.mid(key.size() + 1);
    return QStringLiteral("<none>");
  }

  QTemporaryDir dir;
};

TEST_F(CliDict, ListShowsTheDictionariesTheWindowWouldOffer) {
  const QString french =
      write(dictFolder() + QStringLiteral("/Dict_Francais.txt"),
            dictText(QString::fromUtf8("Français"), "FRA,FRB,0x040C", {"00000100 Fichier"}));
  const QString english = write(dictFolder() + QStringLiteral("/more/Dict_English.txt"),
                                dictText("English", "ENU,0x0409", {"00000100 Files"}));
  struct TCase {
    const char *locale;
    const char *selected;
  };
  // Austrian German finds Deutsch, though the test wrote no such file. Nothing fits Japanese, so
  // the first in the list, Français, is taken.
  for (const TCase &c : {TCase{"fr_FR.UTF-8", "Français"}, TCase{"de_AT.UTF-8", "Deutsch"},
                         TCase{"en_US.UTF-8", "English"}, TCase{"ja_JP.UTF-8", "Français"}}) {
    const TRun listed = run({"list"}, c.locale);
    EXPECT_EQ(listed.exitCode, 0) << qPrintable(listed.err);
    // Two files are written here and Deutsch comes without one. The written English counts once,
    // not beside the English that dict text finds without a file.
    EXPECT_EQ(value(listed, "dictionaries"), "3");
    EXPECT_EQ(value(listed, "selected"), QString::fromUtf8(c.selected)) << c.locale;
    EXPECT_TRUE(listed.out.endsWith(QStringLiteral("result=OK\n")));
  }
  const QStringList lines = run({"list"}, "fr_FR.UTF-8").out.split(u'\n');
  // The star marks the selected dictionary, and the codes come back in capitals: 0x040C is listed
  // as 0X040C.
  EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8("0 * Français | FRA,FRB,0X040C | ") + french))
      << qPrintable(lines[0]);
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1   English | ENU,0X0409 | ") + english))
      << qPrintable(lines[1]);
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("2   Deutsch | "))) << qPrintable(lines[2]);
}

TEST_F(CliDict, CheckReportsHeaderChecksumAndWhatTheFileLacks) {
  QStringList complete = dictText("Test", "TST", {"00000100 File", "00000106 Quit"});
  QStringList edited = complete;
  // Changes an entry but keeps the old checksum line, so only the checksum fails.
  edited[4] = "00000100 Fyle";
  QStringList unsigned_ = complete;
  unsigned_.removeLast();
  struct TCase {
    const char *name;
    QStringList lines;
    int exitCode;
    const char *header, *checksum, *entries;
  };
  const TCase cases[] = {
      {"signed", complete, 0, "valid", "valid", "2"},
      {"edited", edited, 1, "valid", "invalid", "2"},
      {"unsigned", unsigned_, 0, "valid", "missing", "2"},
      {"no_header",
       {"Dictionary", "[Test]", "[TST]", "[WORDS]", "00000100 File"},
       1,
       "invalid",
       "<none>",
       "<none>"},
  };
  for (const TCase &c : cases) {
    const TRun checked = run({"check", write(dir.filePath(QLatin1String(c.name)), c.lines)});
    EXPECT_EQ(checked.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(value(checked, "header"), c.header) << c.name;
    EXPECT_EQ(value(checked, "checksum"), c.checksum) << c.name;
    EXPECT_EQ(value(checked, "entries"), c.entries) << c.name;
    // A failure names itself, as every command's does.
    if (c.exitCode == 0) {
      EXPECT_TRUE(checked.out.endsWith(QStringLiteral("result=OK\n"))) << c.name;
    } else {
      EXPECT_TRUE(checked.out.contains(QStringLiteral("result=FAIL\ncode=955\nmessage="))) << c.name;
    }
    EXPECT_EQ(checked.err.isEmpty(), c.exitCode == 0) << c.name << ": a failure says why";
  }
  // The checksum line it offers makes the unsigned file verify.
  const TRun checked = run({"check", write(dir.filePath("unsigned"), unsigned_)});
  EXPECT_TRUE(checked.out.contains(QStringLiteral("missing 00030015\n")))
      << "an entry the English dictionary has";
  EXPECT_FALSE(checked.out.contains(QStringLiteral("missing 00000100\n")));
  // The leading newline and the trailing space count the listed entries only, not the missing=
  // line with their total.
  EXPECT_EQ(value(checked, "missing").toInt(), checked.out.count(QStringLiteral("\nmissing ")));
  unsigned_.append(value(checked, "checksum_line"));
  EXPECT_TRUE(CHK_Verify(unsigned_, CHK_SEED_DICTIONARY));

  EXPECT_EQ(run({"check", dir.filePath("nothing-here.txt")}).exitCode, 1);
}

TEST_F(CliDict, TextPrintsEachLineFromTheChosenDictionary) {
  write(dictFolder() + QStringLiteral("/Dict_Test.txt"),
        dictText("Test", "0x0413", {"00030015 Information", "         more", "0003001G and more"}));
  struct TCase {
    QStringList args;
    const char *locale;
    int exitCode;
    const char *text; // the lines before the summary
    const char *language;
  };
  // 0x0413 is the Dutch language code, so nl_NL picks Test and gets all three lines, while en_US
  // gets the single English one. Ids are hexadecimal with or without 0x, and --lang ignores case.
  // An id the dictionary lacks still names the language; an unknown language names none.
  const TCase cases[] = {
      {{"text", "0x30015"}, "nl_NL.UTF-8", 0, "Information\nmore\nand more\n", "Test"},
      {{"text", "30015"}, "en_US.UTF-8", 0, "Information\n", "English"},
      {{"text", "0X00030015", "--lang", "deutsch"}, "en_US.UTF-8", 0, "Informationen\n", "Deutsch"},
      {{"text", "0x106", "--lang", "Test"}, "en_US.UTF-8", 1, "", "Test"},
      {{"text", "0x106", "--lang", "Klingon"}, "en_US.UTF-8", 1, "", "<none>"},
  };
  for (const TCase &c : cases) {
    const TRun looked = run(c.args, c.locale);
    EXPECT_EQ(looked.exitCode, c.exitCode) << qPrintable(c.args.join(' '));
    // Expecting id= directly after the text also proves that nothing else comes before the
    // summary, even when the text is empty.
    EXPECT_TRUE(looked.out.startsWith(QLatin1String(c.text) + QStringLiteral("id=0x")))
        << qPrintable(looked.out);
    EXPECT_EQ(value(looked, "language"), c.language) << qPrintable(c.args.join(' '));
    if (c.exitCode != 0) {
      EXPECT_FALSE(looked.err.isEmpty());
    }
  }
}

} // namespace
