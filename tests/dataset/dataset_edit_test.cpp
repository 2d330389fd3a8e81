// Hand-edited parameter lists against the simulated instrument, as a
// technician makes them in an editor or a spreadsheet: every row is checked
// before anything is written, the dry run and the import use the same words,
// and what the instrument holds afterwards is read back.
#include "dataset/dataset_export.h"
#include "dataset_fixture.h"

#include <QRegularExpression>
#include <functional>

namespace {
constexpr uint16_t contrast = 3001; // "Display contrast", 0..100 %, holds 60
constexpr uint16_t warning = 1211;  // "Warning limit", 0..5000 with 2 decimals, holds 1234 (12.34)

// The enumerators are field positions after a split at commas, so their order has to follow the
// list's header: Index, ID, Flags, Value_num, Value_txt, Name.
enum TColumn { IndexColumn, IdColumn, FlagsColumn, NumberColumn, TextColumn, NameColumn };

using TEdit = std::function<void(QStringList &lines)>;
using TSetup = std::function<void(SimParameterSet &set)>;

// The line of code's row in a list; -1 when there is none. No row of the
// simulated set has a comma inside a text, so a plain split finds the fields.
qsizetype rowOf(const QStringList &lines, uint16_t code) {
  // The search starts at 2 because the title and the column header come first. value() gives an
  // empty string for a field that is not there, so a row without commas is passed over. Where a
  // code stands twice, the first row is returned.
  for (qsizetype i = 2; i < lines.size(); ++i)
    if (lines[i].split(u',').value(IdColumn) == QString::number(code))
      return i;
  return -1;
}

// Builds an edit that runs later, on the lines it is then given. The row must exist, as the -1 of
// rowOf is not caught here. The text goes in as it stands, so a quoted field needs its quotes in
// the argument: "070" with quotes for TextColumn, a bare 70 for NumberColumn. Only the pointer to
// the text is kept, which suits string literals.
TEdit setField(uint16_t code, TColumn column, const char *text) {
  return [=](QStringList &lines) {
    QStringList fields = lines[rowOf(lines, code)].split(u',');
    fields[column] = QString::fromUtf8(text);
    // The row is looked up while the list still has the old line, so an edit of IdColumn finds its
    // row too: 3001 is located first and only then becomes 3999.
    lines[rowOf(lines, code)] = fields.join(u',');
  };
}

// Runs two edits in order on the same lines. The second looks its row up in what the first left
// behind, so the first must not change an ID or the commas of a row the second needs.
TEdit both(TEdit first, TEdit second) {
  return [=](QStringList &lines) {
    first(lines);
    second(lines);
  };
}

// One edit of the exported list and what both imports of it must give. The cases fill the members
// by position, so a new member with a default belongs at the end, where existing cases can leave
// it out.
struct TEditCase {
  const char *label;
  TEdit edit;
  uint16_t code;          // the parameter whose row is edited, and whose value is checked afterwards
  const char *dryLine;    // its line in the dry run: %L its line number, %E the last line
  const char *importLine; // in the import; nullptr: the same words
  // The result code of the real import. The dry run reports success for some nonzero codes as
  // well, see the test body.
  int error;              // 0: OK
  int32_t after;          // code's value in the instrument after the import
  // Changes how the simulated instrument behaves. It runs once, after the list was exported and
  // before the values are noted, so it holds for the dry run and the real import alike.
  TSetup setup = nullptr;
  bool skipBadRows = false;
  // Imports with the sensor curve options instead of the settings options; without it a curve row
  // such as 2100 is skipped.
  bool curve = false;
};
// GoogleTest finds this by argument-dependent lookup and prints the label instead of a dump of the
// struct's bytes.
void PrintTo(const TEditCase &c, std::ostream *out) { *out << c.label; }

// Gives each test a fresh, readable export in list. A test edits a copy, hands it to import(),
// which writes it to a file and runs the real import code, and then looks at the result, the memo
// and the simulated instrument.
class TDatasetEditTest : public TDatasetFixture {
protected:
  void SetUp() override {
    TDatasetFixture::SetUp();
    // The last option is off, which gives a list in plain text; with it on the file is sealed and
    // could not be edited as lines.
    const TDS_EXPORT_RESULT exported = DS_ExportTo({true, true, true, true, false}, out.path());
    ASSERT_TRUE(exported.ok);
    list = readLines(exported.path);
    // The edits index the list with the result of rowOf, so a list without the contrast row has to
    // stop the test here.
    ASSERT_GT(rowOf(list, contrast), 0);
    // The export has written to the memo and played a sound itself. Both are cleared so that the
    // tests see the import's output alone.
    shell.memo.clear();
    shell.sounds.clear();
  }

  struct TRun {
    TDS_IMPORT_RESULT result;
    QStringList rows; // the row lines of the memo
  };
  // Writes the lines to a file, sets the mode and imports, then sorts the row lines out of the
  // memo. The memo is emptied first, so the rows belong to this run only, and a copy stays in the
  // member memo for later checks and failure messages.
  TRun import(const QStringList &lines, TDS_IMPORT_MODE mode, bool curve = false) {
    const QString path = out.filePath(QStringLiteral("TMV480Z_PRM_edited.txt"));
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions can only be used in functions
    // that return void.
    EXPECT_TRUE(TXT_WriteFile(path, lines, TTextEncoding::Ansi));
    shell.memo.clear();
    // DS_ImportFile takes no mode argument, so the mode has to be set before the call.
    setImportMode(mode);
    TRun run;
    run.result = DS_ImportFile(path, curve ? DS_CurveOptions() : DS_SettingsOptions());
    // Each verb is padded to nine characters, "changed" with two blanks and "failed" with three,
    // so the line numbers stand in one column. Asking for "line" and a number after it keeps the
    // other memo lines out.
    static const QRegularExpression rowLine(
        QStringLiteral("^(changed  |unchanged|skipped  |refused  |held back|failed   ) line \\d+"));
    run.rows = shell.memo.filter(rowLine);
    memo = shell.memo;
    return run;
  }
  // Every row is listed once, and the counts are those of the lines: the
  // rows are imported, skipped, refused or held back; changed and failed
  // are rows among the imported.
  static void expectCountsAgree(const TRun &run, qsizetype dataRows) {
    const TDS_IMPORT_RESULT &r = run.result;
    EXPECT_EQ(run.rows.size(), dataRows);
    EXPECT_EQ(r.rows, dataRows);
    // Each row falls into exactly one of these four groups, so a row counted twice or forgotten
    // breaks the sum.
    EXPECT_EQ(r.imported + r.skipped + r.refused + r.heldBack, r.rows);
    const auto listed = [&](const char *verb) {
      return int(run.rows.filter(QRegularExpression(u'^' + QLatin1String(verb))).size());
    };
    // A failed row was sent to the instrument, so it counts as imported, but not as changed.
    EXPECT_EQ(r.imported, listed("changed ") + listed("unchanged") + listed("failed"));
    EXPECT_EQ(r.changed, listed("changed "));
    // The warning stands behind the verb and the values, so it is searched without an anchor. It
    // counts for a row that is held back as well.
    EXPECT_EQ(r.warned, int(run.rows.filter(QStringLiteral("; warning: the value text ")).size()));
    EXPECT_EQ(r.skipped, listed("skipped"));
    EXPECT_EQ(r.refused, listed("refused"));
    EXPECT_EQ(r.heldBack, listed("held back"));
    EXPECT_EQ(r.failed, listed("failed"));
  }

  // The list as exported. Tests edit a copy, so row positions can still be looked up here after an
  // edit.
  QStringList list;
  // The whole memo of the latest import(), error and result lines included.
  QStringList memo;
};

// A class of its own, so that the single tests further down can use TDatasetEditTest through
// TEST_F without needing a parameter.
class TDatasetEdit : public TDatasetEditTest, public ::testing::WithParamInterface<TEditCase> {};

// Applies the edit once and imports the same lines twice, first as a dry run and then for real.
// The dry run must leave the instrument and the backup folder untouched, so that the second run
// starts from the same state and its words can be compared with the first.
TEST_P(TDatasetEdit, DryRunAndImportSayTheSameAndTheInstrumentHoldsWhatWasReadBack) {
  const TEditCase &c = GetParam();
  QStringList lines = list;
  c.edit(lines);
  // Looked up in the unedited list, because an edit may change the ID or the commas and the row
  // could no longer be found by its code.
  const qsizetype at = rowOf(list, c.code);
  const auto words = [&](const char *pattern) {
    return QString::fromUtf8(pattern)
        .replace(QStringLiteral("%L"), QString::number(at + 1))
        .replace(QStringLiteral("%E"), QString::number(lines.size()));
  };
  if (c.setup)
    c.setup(set());
  // A copy taken after setup and before either import, to compare the untouched parameters with at
  // the end.
  const std::vector<SimParameter> before = set().parameters();
  // The value is dereferenced without a check, so the code of a case must be one the simulated set
  // holds.
  const int32_t held = *set().value(c.code);

  TDS_IMPORT_MODE mode;
  mode.skipBadRows = c.skipBadRows;
  mode.dryRun = true;
  const TRun dry = import(lines, mode, c.curve);
  // contains() compares whole strings, so the row must match to the last character, with no
  // warning missing or added.
  EXPECT_TRUE(dry.rows.contains(words(c.dryLine))) << qPrintable(dry.rows.join(u'\n'));
  // 512 and 515 come from how the instrument reacts to the writes and to the end of the import. A
  // dry run causes neither, so it passes there, while 513 and 514 come from bad rows and show up
  // in it already.
  EXPECT_EQ(dry.result.ok, c.error == 0 || c.error == 512 || c.error == 515) << qPrintable(memo.join(u'\n'));
  expectCountsAgree(dry, lines.size() - 2);
  // Nothing written, no import ended, no backup saved and the value as before: together these show
  // that the dry run only read.
  EXPECT_TRUE(set().writtenCodes().empty());
  EXPECT_EQ(set().importsEnded(), 0);
  EXPECT_TRUE(backupFiles().isEmpty()) << "a dry run saves no backup";
  EXPECT_EQ(set().value(c.code), held);

  mode.dryRun = false;
  const TRun real = import(lines, mode, c.curve);
  // importLine is given only where the instrument's reaction changes the words, for example from
  // "changed" to "failed"; otherwise the dry run's line must come again.
  EXPECT_TRUE(real.rows.contains(words(c.importLine != nullptr ? c.importLine : c.dryLine)))
      << qPrintable(real.rows.join(u'\n'));
  // Only code 0 is a success. With 514 the good rows were written and the result is still FAIL.
  EXPECT_EQ(real.result.ok, c.error == 0) << qPrintable(memo.join(u'\n'));
  EXPECT_EQ(real.result.code, c.error);
  EXPECT_TRUE(memo.contains(QStringLiteral("result:") + (c.error == 0 ? "OK" : "FAIL")));
  if (c.error != 0) {
    EXPECT_EQ(memo.filter(QStringLiteral("ERROR(%1)=<").arg(c.error)).size(), 1)
        << qPrintable(memo.join(u'\n'));
  }
  expectCountsAgree(real, lines.size() - 2);
  EXPECT_EQ(set().value(c.code), c.after);
  // The end is expected once even for 513, where no row was written.
  EXPECT_EQ(set().importsEnded(), c.error == 515 ? 0 : 1) << "an unanswered end is not counted";
  // No row that was refused or skipped reached the instrument; a list with a
  // refused row reached it not at all.
  if (c.error == 513) {
    EXPECT_TRUE(set().writtenCodes().empty());
  }
  for (const SimParameter &p : before) {
    // The cases edit contrast and warning, sometimes together, so both are exempt along with the
    // parameter checked above. Live parameters change by themselves. All others must keep their
    // values although their rows may have been imported too.
    if (p.code != c.code && p.code != contrast && p.code != warning && (p.flags & PRM_LiveFlag) == 0) {
      EXPECT_EQ(set().value(p.code), p.value) << p.code;
    }
  }
  // Real imports save the set first, unless nothing is written.
  EXPECT_EQ(backupFiles().size(), real.result.imported > 0 ? 1 : 0);
}

// A refused or held back row leaves the value held before, so after repeats 60 or 1234 there. A
// whole number is taken as the raw value, while one with a decimal point is scaled by the
// parameter's decimals: for warning both "1250" and "12.5" give 1250, shown as "12.50", and
// "12.345" is refused for its third decimal.
const TEditCase editCases[] = {
    {"NotANumber", setField(contrast, NumberColumn, "abc"), contrast,
     "refused   line %L, PRM 3001 \"Display contrast\", value \"abc\": not a whole number", nullptr, 513, 60},
    {"EmptyField", setField(contrast, NumberColumn, ""), contrast,
     "refused   line %L, PRM 3001 \"Display contrast\", value \"\": the field is empty", nullptr, 513, 60},
    {"DecimalPoint", setField(contrast, NumberColumn, "12.5"), contrast,
     "refused   line %L, PRM 3001 \"Display contrast\", value \"12.5\": not a whole number, and the "
     "parameter has no "
     "decimal places",
     nullptr, 513, 60},
    {"BeyondEveryNumber", setField(contrast, NumberColumn, "99999999999"), contrast,
     "refused   line %L, PRM 3001 \"Display contrast\", value \"99999999999\": above the maximum 100",
     nullptr, 513, 60},
    {"AboveTheMaximum", setField(contrast, NumberColumn, "999"), contrast,
     "refused   line %L, PRM 3001 \"Display contrast\", value \"999\": above the maximum 100", nullptr, 513,
     60},
    {"BelowTheMinimum", setField(contrast, NumberColumn, "-1"), contrast,
     "refused   line %L, PRM 3001 \"Display contrast\", value \"-1\": below the minimum 0", nullptr, 513, 60},
    {"Arithmetic", setField(contrast, NumberColumn, "5-3"), contrast,
     "refused   line %L, PRM 3001 \"Display contrast\", value \"5-3\": not a whole number", nullptr, 513, 60},
    {"TrailingText", setField(contrast, NumberColumn, "70%"), contrast,
     "refused   line %L, PRM 3001 \"Display contrast\", value \"70%\": not a whole number", nullptr, 513, 60},
    // The number is what is written; a value text that does not show it is
    // named on its row, whatever the instrument holds.
    {"OnlyTheValueText", setField(contrast, TextColumn, "\"070\""), contrast,
     "unchanged line %L, PRM 3001 \"Display contrast\": 60; warning: the value text \"070\" is not the "
     "number 60, which shows as \"060\"; the number is written",
     nullptr, 0, 60},
    {"NumberAndTextDisagree",
     both(setField(contrast, NumberColumn, "70"), setField(contrast, TextColumn, "\"075\"")), contrast,
     "changed   line %L, PRM 3001 \"Display contrast\": 60 -> 70; warning: the value text \"075\" is not the "
     "number 70, which shows as \"070\"; the number is written",
     nullptr, 0, 70},
    {"DecimalsBeyondTheFormat", setField(warning, NumberColumn, "12.345"), warning,
     "refused   line %L, PRM 1211 \"Warning limit\", value \"12.345\": more decimal places than the "
     "parameter's 2",
     nullptr, 513, 1234},
    {"UnknownCode", setField(contrast, IdColumn, "3999"), contrast,
     "refused   line %L, PRM 3999 \"Display contrast\", value \"60\": the instrument has no parameter with "
     "this ID",
     nullptr, 513, 60},
    {"CodeBelowTheRange", setField(contrast, IdColumn, "999"), contrast,
     "refused   line %L, value \"60\": the ID 999 lies outside 1000 ... 9999", nullptr, 513, 60},
    {"SpreadsheetSemicolons", [](QStringList &lines) { lines[rowOf(lines, contrast)].replace(u',', u';'); },
     contrast, "refused   line %L, value \"\": the row has 1 fields, a list row at least 6", nullptr, 513,
     60},
    {"CodeGivenTwice",
     [](QStringList &lines) {
       // Copies the row and changes number and text together, from 60 to 70, so the second row is
       // good in itself and is refused only for its repeated ID. It goes to the end, hence %E for
       // its own line and %L for the first one.
       QString again = lines[rowOf(lines, contrast)];
       lines.append(again.replace(QStringLiteral(",60,\"060\""), QStringLiteral(",70,\"070\"")));
     },
     contrast,
     "refused   line %E, PRM 3001 \"Display contrast\", value \"70\": the ID is given before, on line %L",
     nullptr, 513, 60},
    {"ReadOnly", setField(1600, NumberColumn, "300"), 1600,
     "skipped   line %L, PRM 1600 \"Measured temperature\": read-only", nullptr, 0, 215},
    {"CurveRowInASettingsImport", setField(2100, NumberColumn, "777"), 2100,
     "skipped   line %L, PRM 2100 \"Curve point 1\": sensor curve data, not part of this import", nullptr, 0,
     -2000},
    {"GoodEdit", both(setField(contrast, NumberColumn, "70"), setField(contrast, TextColumn, "\"070\"")),
     contrast, "changed   line %L, PRM 3001 \"Display contrast\": 60 -> 70", nullptr, 0, 70},
    {"NumberEditedTextLeft", setField(contrast, NumberColumn, "70"), contrast,
     "changed   line %L, PRM 3001 \"Display contrast\": 60 -> 70; warning: the value text \"060\" is not the "
     "number 70, which shows as \"070\"; the number is written",
     nullptr, 0, 70},
    {"DecimalsScaled", setField(warning, NumberColumn, "12.5"), warning,
     "changed   line %L, PRM 1211 \"Warning limit\": 1234 -> 1250; read as 1250 with the parameter's 2 "
     "decimal places; warning: the value text \"12.34\" is not the number 1250, which shows as \"12.50\"; "
     "the number is written",
     nullptr, 0, 1250},
    {"ChoiceEdited", both(setField(1400, NumberColumn, "1"), setField(1400, TextColumn, "\"\"Off\"\"")), 1400,
     "changed   line %L, PRM 1400 \"Volume unit\": 3 -> 1", nullptr, 0, 1},
    {"TextAsASpreadsheetSavesIt", setField(1200, TextColumn, "12.3"), 1200,
     "unchanged line %L, PRM 1200 \"Temperature offset\": 123", nullptr, 0, 123},
    {"BadRowHoldsBackTheGoodOne",
     both(setField(contrast, NumberColumn, "abc"), setField(warning, NumberColumn, "1250")), warning,
     "held back line %L, PRM 1211 \"Warning limit\": 1234 -> 1250; warning: the value text \"12.34\" is not "
     "the number 1250, which shows as \"12.50\"; the number is written; not written, as rows of the list "
     "were refused",
     nullptr, 513, 1234},
    {"SkipBadRowsWritesTheGoodOne",
     both(setField(contrast, NumberColumn, "abc"), setField(warning, NumberColumn, "1250")), warning,
     "changed   line %L, PRM 1211 \"Warning limit\": 1234 -> 1250; warning: the value text \"12.34\" is not "
     "the number 1250, which shows as \"12.50\"; the number is written",
     nullptr, 514, 1250, nullptr, true},
    {"CurveImportOfAnEditedPoint", setField(2100, NumberColumn, "-1999"), 2100,
     "changed   line %L, PRM 2100 \"Curve point 1\": -2000 -> -1999; warning: the value text \"-020.00\" is "
     "not the number -1999, which shows as \"-019.99\"; the number is written",
     nullptr, 0, -1999, nullptr, false, true},

    // What the instrument does with a good edit: read back, not trusted.
    {"InstrumentClampsBelowItsDescriptor",
     both(setField(contrast, NumberColumn, "70"), setField(contrast, TextColumn, "\"070\"")), contrast,
     "changed   line %L, PRM 3001 \"Display contrast\": 60 -> 70",
     "failed    line %L, PRM 3001 \"Display contrast\": 60 -> 70; the instrument holds 50", 512, 50,
     [](SimParameterSet &s) {
       // The limit of 50 lies below the maximum of 100 in the parameter's description, so 70
       // passes the row check and the difference shows only when the value is read back.
       s.setWriteRule(contrast, SimWriteRule::Clamp, std::pair{0, 50});
     }},
    {"InstrumentEchoesButClamps",
     both(setField(contrast, NumberColumn, "70"), setField(contrast, TextColumn, "\"070\"")), contrast,
     "changed   line %L, PRM 3001 \"Display contrast\": 60 -> 70",
     "failed    line %L, PRM 3001 \"Display contrast\": 60 -> 70; the instrument holds 50", 512, 50,
     [](SimParameterSet &s) {
       // The outcome must be the same as with Clamp: the row is reported by the 50 read back
       // afterwards.
       s.setWriteRule(contrast, SimWriteRule::EchoClamp, std::pair{0, 50});
     }},
    {"InstrumentRefusesTheWrite",
     both(setField(contrast, NumberColumn, "70"), setField(contrast, TextColumn, "\"070\"")), contrast,
     "changed   line %L, PRM 3001 \"Display contrast\": 60 -> 70",
     "failed    line %L, PRM 3001 \"Display contrast\": 60 -> 70; the instrument holds 60", 512, 60,
     [](SimParameterSet &s) { s.setWriteRule(contrast, SimWriteRule::Refuse); }},
    {"InstrumentIgnoresTheWrite",
     both(setField(contrast, NumberColumn, "70"), setField(contrast, TextColumn, "\"070\"")), contrast,
     "changed   line %L, PRM 3001 \"Display contrast\": 60 -> 70",
     "failed    line %L, PRM 3001 \"Display contrast\": 60 -> 70; the instrument holds 60", 512, 60,
     [](SimParameterSet &s) { s.setWriteRule(contrast, SimWriteRule::Silent); }},
    {"InstrumentDoesNotAnswerTheEnd",
     both(setField(contrast, NumberColumn, "70"), setField(contrast, TextColumn, "\"070\"")), contrast,
     "changed   line %L, PRM 3001 \"Display contrast\": 60 -> 70", nullptr, 515, 70,
     [](SimParameterSet &s) { s.answerEndImport(false); }},
};
INSTANTIATE_TEST_SUITE_P(Edits, TDatasetEdit, ::testing::ValuesIn(editCases),
                         [](const ::testing::TestParamInfo<TEditCase> &p) {
                           // The label becomes the end of the test's name, so labels must be
                           // unique and made of letters, digits and underscores only.
                           return std::string(p.param.label);
                         });

// Changes two parameters, imports the backup that this import saved, and expects the old values
// again.
TEST_F(TDatasetEditTest, TheBackupUndoesTheImport) {
  QStringList lines = list;
  // setField returns an edit, which is applied to the lines at once.
  setField(contrast, NumberColumn, "70")(lines);
  setField(warning, NumberColumn, "1250")(lines);
  // The empty braces stand for the default mode, which writes and saves a backup.
  const TRun first = import(lines, {});
  ASSERT_TRUE(first.result.ok) << qPrintable(memo.join(u'\n'));
  ASSERT_EQ(backupFiles().size(), 1);
  const QString backup = QDir(backups.path()).filePath(backupFiles().constFirst());
  EXPECT_EQ(first.result.backupPath, backup);
  EXPECT_TRUE(memo.contains(QStringLiteral("backup saved: \"%1\"").arg(backup)));
  EXPECT_TRUE(backupFiles().constFirst().startsWith(QStringLiteral("TMV480Z_PRM__")));
  EXPECT_FALSE(readLines(backup).constFirst().startsWith(QStringLiteral("TMV480Z"))) << "sealed";
  EXPECT_EQ(set().value(contrast), 70);

  // Importing the backup is an import like any other: it saves one itself.
  shell.memo.clear();
  // The backup is a sealed file already, so it goes straight to DS_ImportFile; the helper would
  // write edited lines to a file of its own.
  const TDS_IMPORT_RESULT undo = DS_ImportFile(backup, DS_SettingsOptions());
  EXPECT_TRUE(undo.ok) << qPrintable(shell.memo.join(u'\n'));
  // Only the two edited parameters differ from the backup: 70 goes back to 60 and 1250 to 1234.
  EXPECT_EQ(undo.changed, 2);
  EXPECT_EQ(set().value(contrast), 60);
  EXPECT_EQ(set().value(warning), 1234);
  EXPECT_EQ(backupFiles().size(), 2);
}

TEST_F(TDatasetEditTest, NoBackupWhenToldSo) {
  QStringList lines = list;
  setField(contrast, NumberColumn, "70")(lines);
  TDS_IMPORT_MODE mode;
  mode.backup = false;
  // The result must carry an empty backup path as well, so no caller is pointed to a file that was
  // not saved.
  const TRun run = import(lines, mode);
  EXPECT_TRUE(run.result.ok);
  EXPECT_TRUE(run.result.backupPath.isEmpty());
  EXPECT_TRUE(backupFiles().isEmpty());
  EXPECT_EQ(set().value(contrast), 70);
}

// Silent after the rows were checked: no backup, so nothing is written.
TEST_F(TDatasetEditTest, NoBackupNoWrite) {
  QStringList lines = list;
  setField(contrast, NumberColumn, "70")(lines);
  set().goSilentAfter(int(lines.size()) - 2);
  // The instrument answers as many requests as the list has data rows, which is enough to check
  // them. The backup's requests come after that and get no answer.
  const TRun run = import(lines, {});
  EXPECT_FALSE(run.result.ok);
  EXPECT_EQ(run.result.code, 516);
  EXPECT_TRUE(
      memo.filter(QStringLiteral("ERROR(516)=<no backup of the instrument's settings could be saved ("))
          .size() == 1)
      << qPrintable(memo.join(u'\n'));
  EXPECT_TRUE(set().writtenCodes().empty());
  EXPECT_TRUE(backupFiles().isEmpty());
  // The row was good, so it is reported as held back and not as refused, with its planned change,
  // its warning and then the reason it was not written.
  EXPECT_TRUE(run.rows.contains(QStringLiteral("held back line %1, PRM 3001 \"Display contrast\": 60 -> 70; "
                                               "warning: the value text \"060\" is not the number 70, which "
                                               "shows as \"070\"; the number is written; not written, as no "
                                               "backup could be saved")
                                    .arg(rowOf(lines, contrast) + 1)))
      << qPrintable(run.rows.join(u'\n'));
  // A held back row has its own count, so the sum must still come out when nothing was imported.
  expectCountsAgree(run, lines.size() - 2);
}

// A list edited as the man page says (Value_num changed, Value_txt left as
// it was) imports alike the first time, the second time and into another
// instrument: the number is written, the text named in a warning, and the
// counts add up to the rows each time.
TEST_F(TDatasetEditTest, AnEditedListImportsAlikeEveryTime) {
  QStringList lines = list;
  setField(contrast, NumberColumn, "70")(lines);
  // The same in all three rounds, since the warning compares the row's text with the row's number
  // and not with the instrument's value.
  const QString warned = QStringLiteral("; warning: the value text \"060\" is not the number 70, which shows "
                                        "as \"070\"; the number is written");
  const qsizetype line = rowOf(lines, contrast) + 1;
  struct TUse {
    const char *name;
    int32_t before; // the instrument's contrast before the import
    const char *verb;
  };
  for (const TUse &use :
       {TUse{"first import", 60, "changed   line %1, PRM 3001 \"Display contrast\": 60 -> 70"},
        TUse{"second import", 70, "unchanged line %1, PRM 3001 \"Display contrast\": 70"},
        TUse{"another instrument", 40, "changed   line %1, PRM 3001 \"Display contrast\": 40 -> 70"}}) {
    SCOPED_TRACE(use.name);
    set().setValue(contrast, use.before);
    // The value was just set in the simulator directly and not through an import, so texts cached
    // before that may no longer match it.
    PRM_ClearTextCache();
    const TRun run = import(lines, {});
    EXPECT_TRUE(run.result.ok) << qPrintable(memo.join(u'\n'));
    EXPECT_EQ(run.result.refused, 0);
    EXPECT_TRUE(run.rows.contains(QString::fromUtf8(use.verb).arg(line) + warned))
        << qPrintable(run.rows.join(u'\n'));
    EXPECT_EQ(run.result.warned, 1);
    // With 70 already in the instrument the row is imported and warned about, but counts as
    // unchanged.
    EXPECT_EQ(run.result.changed, use.before == 70 ? 0 : 1);
    expectCountsAgree(run, lines.size() - 2);
    EXPECT_EQ(set().value(contrast), 70);
  }
}

// A list exported and imported unchanged writes every row of its class and
// reads every one back.
TEST_F(TDatasetEditTest, AnUneditedListImportsCleanly) {
  const TRun run = import(list, {});
  EXPECT_TRUE(run.result.ok) << qPrintable(memo.join(u'\n'));
  EXPECT_EQ(run.result.changed, 0);
  EXPECT_EQ(run.result.refused, 0);
  // Without this the test would also pass if every row had been skipped.
  EXPECT_GT(run.result.imported, 0);
  expectCountsAgree(run, list.size() - 2);
}
} // namespace
