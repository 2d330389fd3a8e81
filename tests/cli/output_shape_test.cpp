// Every command ends alike: result=OK, or result=FAIL with code= and
// message=, as lines, with --quiet alone, or as members of one JSON
// document with --json; a key means the same in both forms. The table holds
// every command's failures: no adapter, a wrong port, a silent instrument,
// a frozen adapter and a usage error (bench_cli_waits times the waits).
#include "cli_run.h"
#include "sim_process.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace {
// What stands behind the adapter list of a case.
enum class TBench {
  None,    // no adapter anywhere
  Healthy, // a simulator whose instrument answers
  Silent,  // a simulator whose instrument's flash is blank: no firmware answers
  Frozen,  // a simulator stopped (SIGSTOP): its adapter accepts and says nothing
};

// Rows are written by position, so a late field needs the ones before it spelled out:
// dict_check_no_dictionary gives None and -1 only to reach textOnly. The name becomes part of the
// test's name, so it must be unique and made of letters, digits and underscores.
struct TShapeCase {
  const char *name;
  QStringList args;
  bool ok;
  int code = 0; // when it fails; -1: any
  TBench bench = TBench::None;
  int exitCode = -1;     // -1: 0 for OK, 1 for a failure
  bool textOnly = false; // dict and log: --json is a usage error
};

// Files the cases read, in a folder of their own.
const QTemporaryDir &files() {
  // Made once, at the first call, and kept until the process ends, since the table holds paths
  // into it. The QFile objects close at the end of the lambda, so the contents are written out
  // before a tool reads them.
  static const QTemporaryDir dir = [] {
    QTemporaryDir made;
    QFile good(made.filePath(QStringLiteral("good.hex")));
    good.open(QIODevice::WriteOnly);
    // The bytes 02+00+10+00+AA+BB add up to 0x177; the two's complement of the low byte 0x77 is
    // 0x89, the checksum that ends the record.
    good.write(":02001000AABB89\n:00000001FF\n");
    QFile bad(made.filePath(QStringLiteral("bad.hex")));
    bad.open(QIODevice::WriteOnly);
    // The bytes before the checksum add up to 0x12, which needs EE. EF is one too high, so the
    // case expects code 405.
    bad.write(":0100000011EF\n");
    QFile list(made.filePath(QStringLiteral("TMV480Z_PRM_list.txt")));
    list.open(QIODevice::WriteOnly);
    // The import cases that read this list expect the code of their bench (717, 953 or 954), so
    // the list itself must not be what fails.
    list.write("TMV480Z parameter list, serial=[480123]\r\nIndex,ID,Flags,Value_num,Value_txt,Name,Unit\r\n"
               "24,3001,0x0000,70,\"070\",\"Display contrast\",\"%\"\r\n");
    QFile dictionary(made.filePath(QStringLiteral("Dict_Broken.txt")));
    dictionary.open(QIODevice::WriteOnly);
    dictionary.write("no header\n");
    return made;
  }();
  return dir;
}

// Only builds a path. Names such as none.hex and no/such/out.bin are not created, and the cases
// that use them count on that.
QString file(const char *name) { return files().filePath(QLatin1String(name)); }

QStringList words(std::initializer_list<const char *> list) {
  QStringList args;
  for (const char *word : list)
    args << QString::fromUtf8(word);
  return args;
}

// A failing row should have one thing wrong: export_to_a_missing_folder gets a healthy bench, as
// without an adapter export ends with 717 and not 950. A wrong port gives the same 717 as no
// adapter; a silent instrument gives 954, but 715 for verify. A frozen adapter gives 953, yet
// ports still succeeds beside one. An exitCode of 2 also tells the test that the row is a usage
// error.
std::vector<TShapeCase> shapeCases() {
  const QString list = file("TMV480Z_PRM_list.txt");
  const QString folder = files().path();
  return {
      {"hex_loads", {QStringLiteral("hex"), file("good.hex")}, true},
      {"hex_bad_checksum", {QStringLiteral("hex"), file("bad.hex")}, false, 405},
      {"hex_missing_file", {QStringLiteral("hex"), file("none.hex")}, false, 716},
      {"hex_bin_not_written",
       {QStringLiteral("hex"), file("good.hex"), QStringLiteral("--bin"), file("no/such/out.bin")},
       false,
       950},
      {"dict_check_no_dictionary",
       {QStringLiteral("dict"), QStringLiteral("check"), file("Dict_Broken.txt")},
       false,
       955,
       TBench::None,
       -1,
       true},
      {"ports", {QStringLiteral("ports")}, true},
      {"ports_beside_a_frozen_adapter", {QStringLiteral("ports")}, true, 0, TBench::Frozen},
      {"update_missing_firmware",
       {QStringLiteral("update"), QStringLiteral("--firmware"), file("none.hex")},
       false,
       716},
      {"export_to_a_missing_folder",
       {QStringLiteral("export"), QStringLiteral("--out"), folder + QStringLiteral("/no/such")},
       false,
       950,
       TBench::Healthy},

      // No adapter anywhere.
      {"identify_without_adapter", words({"identify"}), false, 717},
      {"update_without_adapter", words({"update"}), false, 717},
      {"update_all_without_adapter", words({"update", "--all"}), false, 717},
      {"verify_without_adapter", words({"verify"}), false, 717},
      {"params_without_adapter", words({"params"}), false, 717},
      {"export_without_adapter", words({"export"}), false, 717},
      {"import_without_adapter", {QStringLiteral("import"), list, QStringLiteral("--settings")}, false, 717},
      {"measure_without_adapter", words({"doctor", "--measure"}), false, 717},

      // A port that does not exist, beside one that does.
      {"identify_wrong_port", words({"identify", "--port", "NOSUCH"}), false, 717, TBench::Healthy},
      {"update_wrong_port", words({"update", "--port", "NOSUCH"}), false, 717, TBench::Healthy},
      {"verify_wrong_port", words({"verify", "--port", "NOSUCH"}), false, 717, TBench::Healthy},
      {"params_wrong_port", words({"params", "--port", "NOSUCH"}), false, 717, TBench::Healthy},
      {"export_wrong_port", words({"export", "--port", "NOSUCH"}), false, 717, TBench::Healthy},
      {"import_wrong_port",
       {QStringLiteral("import"), list, QStringLiteral("--settings"), QStringLiteral("--port"),
        QStringLiteral("NOSUCH")},
       false,
       717,
       TBench::Healthy},
      {"measure_wrong_port", words({"doctor", "--measure", "--port", "NOSUCH"}), false, 717, TBench::Healthy},

      // The adapter answers, the instrument's firmware does not.
      {"params_silent_instrument", words({"params"}), false, 954, TBench::Silent},
      {"export_silent_instrument", words({"export"}), false, 954, TBench::Silent},
      {"import_silent_instrument",
       {QStringLiteral("import"), list, QStringLiteral("--settings")},
       false,
       954,
       TBench::Silent},
      {"verify_silent_instrument", words({"verify"}), false, 715, TBench::Silent},

      // The adapter accepts and says nothing.
      {"identify_frozen_adapter", words({"identify"}), false, 953, TBench::Frozen},
      {"update_frozen_adapter", words({"update"}), false, 953, TBench::Frozen},
      {"update_all_frozen_adapter", words({"update", "--all"}), false, 953, TBench::Frozen},
      {"verify_frozen_adapter", words({"verify"}), false, 953, TBench::Frozen},
      {"params_frozen_adapter", words({"params"}), false, 953, TBench::Frozen},
      {"export_frozen_adapter", words({"export"}), false, 953, TBench::Frozen},
      {"import_frozen_adapter",
       {QStringLiteral("import"), list, QStringLiteral("--settings")},
       false,
       953,
       TBench::Frozen},
      {"measure_frozen_adapter", words({"doctor", "--measure"}), false, 953, TBench::Frozen},

      // Usage errors: the same result lines, exit status 2.
      {"usage_no_command", {}, false, 952, TBench::None, 2},
      {"usage_unknown_command", words({"frobnicate"}), false, 952, TBench::None, 2},
      {"usage_help_of_nothing", words({"help", "frobnicate"}), false, 952, TBench::None, 2},
      {"usage_version", words({"--version", "now"}), false, 952, TBench::None, 2},
      {"usage_hex", words({"hex"}), false, 952, TBench::None, 2},
      {"usage_dict", words({"dict", "show"}), false, 952, TBench::None, 2},
      {"usage_identify", words({"identify", "now"}), false, 952, TBench::None, 2},
      {"usage_ports", words({"ports", "all"}), false, 952, TBench::None, 2},
      {"usage_doctor", words({"doctor", "now"}), false, 952, TBench::None, 2},
      {"usage_update", words({"update", "--fast"}), false, 952, TBench::None, 2},
      {"usage_verify", words({"verify", "--fast"}), false, 952, TBench::None, 2},
      {"usage_params", words({"params", "--fast"}), false, 952, TBench::None, 2},
      {"usage_export", words({"export", "now"}), false, 952, TBench::None, 2},
      {"usage_import", words({"import", "x.txt"}), false, 952, TBench::None, 2},
      {"usage_log", words({"log", "--last", "0"}), false, 952, TBench::None, 2},
  };
}

void PrintTo(const TShapeCase &c, std::ostream *os) { *os << c.name; }

// The simulator of a case's bench, stopped or blank as the case says.
class TBenchSim {
public:
  // With None no process is started and sim stays null; env and ready both allow for that.
  explicit TBenchSim(TBench bench) {
    if (bench == TBench::None)
      return;
    sim = std::make_unique<TSimProcess>(QStringLiteral("SHAPE01"), QStringLiteral("G01.05"),
                                        bench == TBench::Silent ? QStringList{QStringLiteral("--blank")}
                                                                : QStringList{});
    // The system still completes connections to the listening socket of a stopped process, so the
    // tool connects and then waits for an answer that does not come.
    if (bench == TBench::Frozen)
      ::kill(pid_t(sim->process.processId()), SIGSTOP);
    frozen = bench == TBench::Frozen;
  }
  // A stopped process does not act on an ordinary termination signal until it continues. This body
  // runs before the member sim is destroyed, so the simulator is running again by then.
  ~TBenchSim() {
    if (frozen)
      ::kill(pid_t(sim->process.processId()), SIGCONT);
  }
  QProcessEnvironment env() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A value inherited from the caller's environment would give the None cases an adapter, so it
    // is removed first.
    env.remove(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"));
    if (sim)
      env.insert(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"), sim->endpoint);
    return env;
  }
  // ASSERT cannot be used in a constructor, so the test asks here. No simulator counts as ready;
  // one without an endpoint does not, as the tool would have nothing to connect to.
  bool ready() const { return !sim || !sim->endpoint.isEmpty(); }

private:
  std::unique_ptr<TSimProcess> sim;
  bool frozen = false;
};

QStringList linesOf(const QString &text) {
  return text.trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Takes a lower-case key with an equals sign at the start of the line: code=717 passes, Index=1
// and port=<name> do not.
bool isResultLine(const QString &line) {
  static const QRegularExpression result(QStringLiteral("^[a-z][a-z0-9_]*=(?!<)"));
  return result.match(line).hasMatch();
}

class CliOutputShape : public testing::TestWithParam<TShapeCase> {};

// Runs the same arguments three times on one bench: plain, --quiet and --json. The plain run is
// the measure: its last lines, kept in tail, are compared with the quiet run, and its result lines
// with the members of the JSON document.
TEST_P(CliOutputShape, LinesQuietAndJsonEndAlike) {
  const TShapeCase &c = GetParam();
  const TBenchSim bench(c.bench);
  ASSERT_TRUE(bench.ready());
  const int exitCode = c.exitCode >= 0 ? c.exitCode : c.ok ? 0 : 1;

  const TRun lines = runCli(c.args, bench.env());
  EXPECT_EQ(lines.exitCode, exitCode) << lines.err.toStdString();
  QStringList tail = linesOf(lines.out);
  if (c.ok) {
    ASSERT_FALSE(tail.isEmpty());
    tail = tail.mid(tail.size() - 1);
    EXPECT_EQ(tail.constFirst(), QStringLiteral("result=OK")) << lines.out.toStdString();
  } else {
    // Three lines must be there before the last three are cut out and read by index, so a shorter
    // output ends the test.
    ASSERT_GE(tail.size(), 3) << lines.out.toStdString() << lines.err.toStdString();
    tail = tail.mid(tail.size() - 3);
    EXPECT_EQ(tail[0], QStringLiteral("result=FAIL")) << lines.out.toStdString();
    if (c.code >= 0) {
      EXPECT_EQ(tail[1], QStringLiteral("code=%1").arg(c.code)) << lines.out.toStdString();
    }
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^message=.+$")).match(tail[2]).hasMatch());
    // A failure reports its result once. The pattern counts result= at the start of a line, not
    // inside a message.
    EXPECT_EQ(lines.out.count(QRegularExpression(QStringLiteral("(^|\\n)result="))), 1)
        << lines.out.toStdString();
    EXPECT_FALSE(lines.err.isEmpty()) << "a failure explains itself on stderr";
  }
  EXPECT_FALSE(lines.err.contains(QLatin1String("Open_USB_Device"))) << lines.err.toStdString();
  QStringList resultLines;
  for (const QString &line : linesOf(lines.out))
    if (isResultLine(line))
      resultLines << line;

  // --quiet: the result lines alone, the same ones, and nothing on stderr.
  const TRun quiet = runCli(c.args + QStringList{QStringLiteral("--quiet")}, bench.env());
  EXPECT_EQ(quiet.exitCode, lines.exitCode);
  // Under --quiet a usage error is held to its exit status alone.
  if (c.exitCode != 2) {
    // Takes as many lines from the end as tail has: one for OK, three for a failure.
    EXPECT_EQ(linesOf(quiet.out).mid(linesOf(quiet.out).size() - tail.size()), tail)
        << quiet.out.toStdString();
    for (const QString &line : linesOf(quiet.out))
      EXPECT_TRUE(isResultLine(line)) << line.toStdString();
    EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.toStdString();
  }

  // --json: one document, every result line a member of the same value.
  const TRun json = runCli(c.args + QStringList{QStringLiteral("--json")}, bench.env());
  QJsonParseError error{};
  const QJsonObject document = QJsonDocument::fromJson(json.out.toUtf8(), &error).object();
  // Output that does not parse gives an empty object, so the test must end here before members are
  // read from it.
  ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.toStdString();
  // These rows leave before the exit statuses are compared: the plain dict check ends with 1, but
  // its --json is refused with 2.
  if (c.textOnly) {
    // No --json for a text of its own; the refusal is one document all the same.
    EXPECT_EQ(json.exitCode, 2);
    EXPECT_EQ(document.value(QStringLiteral("code")).toInt(), 952) << json.out.toStdString();
    return;
  }
  EXPECT_EQ(json.exitCode, lines.exitCode);
  EXPECT_EQ(document.value(QStringLiteral("result")).toString(), c.ok ? "OK" : "FAIL")
      << json.out.toStdString();
  if (!c.ok) {
    // For a row with code -1 the right side reads the document itself, so whatever number is there
    // passes. A missing code still fails, as -1 on the left meets 0 on the right.
    EXPECT_EQ(document.value(QStringLiteral("code")).toInt(-1),
              c.code >= 0 ? c.code : document.value("code").toInt());
    EXPECT_TRUE(document.value(QStringLiteral("code")).isDouble());
    EXPECT_FALSE(document.value(QStringLiteral("message")).toString().isEmpty());
  }
  if (c.exitCode == 2)
    return; // a usage error says only that
  for (const QString &line : resultLines) {
    const QString key = line.section(QLatin1Char('='), 0, 0);
    // Everything after the first equals sign, so a value may hold more of them: message=a=b gives
    // a=b.
    const QString text = line.section(QLatin1Char('='), 1);
    const QJsonValue member = document.value(key);
    ASSERT_FALSE(member.isUndefined()) << key.toStdString() << " only in the text";
    // A number must print as the very text of the line: 717 matches 717, but 070 held as 70 fails.
    // With 17 digits 0.1 prints as 0.10000000000000001, so the comparison suits whole numbers.
    if (member.isDouble()) {
      EXPECT_EQ(QString::number(member.toDouble(), 'g', 17), text) << key.toStdString();
    } else {
      EXPECT_TRUE(member.isString()) << key.toStdString() << " means another thing in JSON";
      EXPECT_EQ(member.toString(), text) << key.toStdString();
    }
  }
}

// shapeCases runs while the tests are being registered, so the folder of input files is made
// before the first test starts.
INSTANTIATE_TEST_SUITE_P(Commands, CliOutputShape, testing::ValuesIn(shapeCases()),
                         [](const testing::TestParamInfo<TShapeCase> &p) {
                           return std::string(p.param.name);
                         });

// The lists of ports and checks are arrays of the document, beside their
// counts; no member is a list in one form and a count in the other.
TEST(CliJson, PortsAndDoctorListTheirItems) {
  // No virtual adapter is offered, but real ones may be plugged in, so the count is compared with
  // the array and not with a fixed number.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"));
  for (const auto &[command, member, count] :
       {std::tuple{"ports", "ports", "port_count"}, std::tuple{"doctor", "checks", "check_count"}}) {
    const TRun run = runCli({QLatin1String(command), QStringLiteral("--json")}, env);
    const QJsonObject document = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_TRUE(document.value(QLatin1String(member)).isArray()) << run.out.toStdString();
    // The default of -1 makes a missing count fail even when the array is empty.
    EXPECT_EQ(document.value(QLatin1String(count)).toInt(-1),
              document.value(QLatin1String(member)).toArray().size());
    EXPECT_TRUE(document.contains(QStringLiteral("result"))) << run.out.toStdString();
    const TRun text = runCli({QLatin1String(command)}, env);
    // The text form must not use the array's name as a key: ports= or checks= would give one name
    // two meanings.
    EXPECT_FALSE(text.out.contains(QLatin1String(member) + QLatin1Char('='))) << text.out.toStdString();
  }
  const TRun doctor = runCli({QStringLiteral("doctor"), QStringLiteral("--json")}, env);
  const QJsonObject document = QJsonDocument::fromJson(doctor.out.toUtf8()).object();
  // A missing member reads as an empty string, so this also proves that each one is there.
  for (const char *folder : {"settings_file", "temp_folder", "kept_logs", "dataset_folder"})
    EXPECT_FALSE(document.value(QLatin1String(folder)).toString().isEmpty()) << folder;
}

// params --json: the table's numbers as numbers, read-only as true or
// false, the texts as texts.
TEST(CliJson, ParamsRowsHoldNumbersAsNumbers) {
  TSimProcess sim(QStringLiteral("JSON01"), QStringLiteral("G01.05"));
  ASSERT_FALSE(sim.endpoint.isEmpty());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"), sim.endpoint);
  const TRun run = runCli({QStringLiteral("params"), QStringLiteral("--json")}, env);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonObject document = QJsonDocument::fromJson(run.out.toUtf8()).object();
  const QJsonArray rows = document.value(QStringLiteral("rows")).toArray();
  ASSERT_EQ(rows.size(), document.value(QStringLiteral("objects")).toInt());
  // Without this, a document lacking both rows and objects would pass: 0 equals 0 above, and the
  // loop below would test nothing.
  ASSERT_FALSE(rows.isEmpty());
  for (const QJsonValue &row : rows) {
    // A member the row lacks is undefined, which is neither number, string nor boolean, so these
    // checks also catch a missing column.
    for (const char *number : {"Index", "ID", "Flags", "Value_num", "Minimum", "Maximum", "Decimals"})
      EXPECT_TRUE(row[QLatin1String(number)].isDouble()) << number;
    for (const char *text : {"Value_txt", "Name", "Unit"})
      EXPECT_TRUE(row[QLatin1String(text)].isString()) << text;
    EXPECT_TRUE(row[QLatin1String("Read_only")].isBool());
  }
  const QJsonObject first = rows.first().toObject();
  EXPECT_EQ(first.value(QStringLiteral("Maximum")).toDouble(), 65535);
  // The leading zeros show why Value_txt must be a string: as a number, 00001 would come back as
  // 1.
  EXPECT_EQ(first.value(QStringLiteral("Value_txt")).toString(), QStringLiteral("00001"))
      << "a text stays a text";
}

} // namespace
