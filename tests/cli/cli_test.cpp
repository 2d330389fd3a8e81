// korvanite-cli run as a user runs it: output lines, exit codes, --bin.
#include "cli_run.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Runs the program through runCli and judges it by its exit code, its two output channels and the
// files it leaves. The fixture gives each hex test a temporary folder of its own, where inputs are
// written and outputs are looked for, and which vanishes with the test. One table feeds the checks
// of the reader's result, and later tests borrow its first two rows as a known good and a known
// bad input. A second table covers the command line itself: help, version and the ways to get
// arguments wrong.
class CliHex : public testing::Test {
protected:
  QTemporaryDir dir;

  QString writeFile(const char *name, const QByteArray &text) {
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }
};

struct THexCase {
  const char *name;
  QByteArray text;
  int exitCode;
  const char *report; // the five result lines
};

// The order counts: other tests take row 0 as the file that loads and row 1 as the one that fails,
// so new rows belong at the end.
const THexCase hexCases[] = {
    {"loads_with_gap", ":020000040001F9\r\n:02001000AABB89\r\n:01002000CC13\r\n:00000001FF\r\n", 0,
     "bytes=3\nlow=0x00010010\nhigh=0x00010020\nresult=OK\n"},
    {"unsupported_record", ":0100000011EE\n:0400000500000000F7\n", 1,
     "result=FAIL\ncode=305\nmessage=line 2: unsupported command <05>\n"},
    {"past_the_update_window", ":020000040210E8\n:0100000011EE\n", 1,
     "result=FAIL\ncode=301\nmessage=line 2: data out of specified range\n"},
    {"empty_file", "", 1, "result=FAIL\ncode=306\nmessage=no data found\n"},
    {"bad_checksum", ":0100000011EE\n:0100000011EF\n", 1,
     "result=FAIL\ncode=405\nmessage=line 2: data checksum\n"},
};

// Lets GoogleTest name the row in its messages where it would otherwise dump bytes.
void PrintTo(const THexCase &c, std::ostream *os) { *os << c.name; }

// CliHex already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CliHexReport : public CliHex, public testing::WithParamInterface<THexCase> {};

TEST_P(CliHexReport, PrintsTheReaderResult) {
  const THexCase &c = GetParam();
  const TRun run = runCli({QStringLiteral("hex"), writeFile("in.hex", c.text)});
  // Only the start is compared, so further lines may follow the ones in the table.
  EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
  // A failed load has no bounds to tell: only the result lines.
  EXPECT_TRUE(run.out.startsWith(QString::fromUtf8(c.report))) << run.out.toStdString();
  if (c.exitCode != 0) {
    const QString message = run.out.section(QStringLiteral("message="), 1).trimmed();
    EXPECT_FALSE(message.isEmpty());
    EXPECT_TRUE(run.err.contains(message)) << run.err.toStdString();
  }
}

// The row's name becomes part of the test's name, so it may hold only letters, digits and
// underscores and must not occur twice.
INSTANTIATE_TEST_SUITE_P(Files, CliHexReport, testing::ValuesIn(hexCases),
                         [](const testing::TestParamInfo<THexCase> &p) { return std::string(p.param.name); });

TEST_F(CliHex, BinHoldsTheLoadedRangeWithFilledGaps) {
  const QString in = writeFile("in.hex", hexCases[0].text);
  const QString out = dir.filePath(QStringLiteral("out.bin"));
  ASSERT_EQ(runCli({QStringLiteral("hex"), in, QStringLiteral("--bin"), out}).exitCode, 0);
  QFile bin(out);
  ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
  // The range runs from 0x10010 to 0x10020 with both ends counted, which makes 0x11 or 17 bytes.
  // All start as the filler 0xFF, then the three loaded bytes are set at their distance from the
  // low address: 0, 1 and 0x10. The other 14 stay filler.
  QByteArray expected(0x11, static_cast<char>(0xFF));
  expected[0] = static_cast<char>(0xAA);
  expected[1] = static_cast<char>(0xBB);
  expected[0x10] = static_cast<char>(0xCC);
  EXPECT_EQ(bin.readAll(), expected);
}

TEST_F(CliHex, FailedLoadWritesNoBin) {
  const QString in = writeFile("in.hex", hexCases[1].text);
  const QString out = dir.filePath(QStringLiteral("out.bin"));
  EXPECT_EQ(runCli({QStringLiteral("hex"), in, QStringLiteral("--bin"), out}).exitCode, 1);
  // The folder is new, so a file at this path could only come from the failed run.
  EXPECT_FALSE(QFile::exists(out));
}

TEST_F(CliHex, UnwritableBinFails) {
  // The input is the good row, so the failure must come from the output path, whose parent folders
  // do not exist.
  const QString in = writeFile("in.hex", hexCases[0].text);
  const TRun run = runCli({QStringLiteral("hex"), in, QStringLiteral("--bin"),
                           dir.filePath(QStringLiteral("no/such/dir/out.bin"))});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_FALSE(run.err.isEmpty());
}

// Only regular files go in or get replaced: a device read would never end,
// a FIFO without a writer would block, and a device node as --bin output
// would be swapped for a plain file.
TEST_F(CliHex, RefusesFilesThatAreNotRegular) {
  const QString fifo = dir.filePath(QStringLiteral("pipe"));
  // Nobody opens the other end of this pipe, so a program that opened it without looking first
  // would hang and not fail.
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString in = writeFile("in.hex", hexCases[0].text);
  struct TCase {
    QStringList args;
    const char *says;
  };
  // The first two cases offer the odd file as input, the last two as the output of a load that
  // would otherwise succeed.
  const TCase cases[] = {
      {{QStringLiteral("hex"), QStringLiteral("/dev/zero")}, "not a regular file"},
      {{QStringLiteral("hex"), fifo}, "not a regular file"},
      {{QStringLiteral("hex"), in, QStringLiteral("--bin"), QStringLiteral("/dev/null")},
       "not a regular file"},
      {{QStringLiteral("hex"), in, QStringLiteral("--bin"), fifo}, "not a regular file"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const TRun run = runCli(c.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << run.err.toStdString();
  }
  // The message alone does not prove that the device was left as it was. With enough rights a
  // replace would have worked, so the node itself must still be a character device.
  struct stat info {};
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST_F(CliHex, RefusesAFileLargerThanAnyFirmwareWithSizeAndLimit) {
  const QString big = dir.filePath(QStringLiteral("big.hex"));
  QFile file(big);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // 16 << 20 is 16777216, so this is the smallest size above the limit, one byte more.
  ASSERT_TRUE(file.resize((qint64{16} << 20) + 1)); // sparse: no disk used
  file.close();
  const TRun run = runCli({QStringLiteral("hex"), big});
  EXPECT_EQ(run.exitCode, 1);
  // The message must give both the file's size and the limit, so that the user sees by how much it
  // is over.
  EXPECT_TRUE(run.err.contains(QStringLiteral("16777217"))) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("16777216"))) << run.err.toStdString();
}

// Rows that succeed and name no text of their own must show the hex line of the general help. For
// failing rows the field is not looked at.
struct TUsageCase {
  const char *name;
  QStringList args;
  int exitCode;
  const char *shows = "hex FILE [--bin OUT | --info]"; // what stdout holds on success
};

// Exit code 2 stands for a command line that is wrong in itself, 1 for a proper one whose work
// fails: hex without a file gives 2, hex with a file that does not exist gives 1. The
// version_verbose row splices in the Qt version the test was compiled with, so the program has to
// report the same one.
const TUsageCase usageCases[] = {
    {"help", {QStringLiteral("--help")}, 0},
    {"help_command", {QStringLiteral("help")}, 0},
    {"help_of_help",
     {QStringLiteral("help"), QStringLiteral("--help")},
     0,
     "usage: korvanite-cli help [COMMAND]"},
    {"help_help", {QStringLiteral("help"), QStringLiteral("help")}, 0, "usage: korvanite-cli help [COMMAND]"},
    {"help_for_one_command",
     {QStringLiteral("help"), QStringLiteral("ports")},
     0,
     "usage: korvanite-cli ports"},
    {"help_option_of_a_command",
     {QStringLiteral("doctor"), QStringLiteral("--help")},
     0,
     "usage: korvanite-cli doctor"},
    {"help_option_after_arguments",
     {QStringLiteral("hex"), QStringLiteral("x.hex"), QStringLiteral("-h")},
     0,
     "usage: korvanite-cli hex FILE [--bin OUT | --info]"},
    {"version", {QStringLiteral("--version")}, 0, "korvanite-cli V"},
    {"version_verbose",
     {QStringLiteral("--version"), QStringLiteral("--verbose")},
     0,
     "\nqt=" QT_VERSION_STR "\nlibftdi="},
    {"verbose_version", {QStringLiteral("-v"), QStringLiteral("-V")}, 0, "\nresult=OK"},
    {"version_with_stray_argument", {QStringLiteral("--version"), QStringLiteral("now")}, 2},
    {"help_for_unknown_command", {QStringLiteral("help"), QStringLiteral("frobnicate")}, 2},
    {"no_arguments", {}, 2},
    {"unknown_command", {QStringLiteral("frobnicate")}, 2},
    {"hex_without_file", {QStringLiteral("hex")}, 2},
    {"hex_unknown_option", {QStringLiteral("hex"), QStringLiteral("x.hex"), QStringLiteral("--nope")}, 2},
    {"hex_missing_file", {QStringLiteral("hex"), QStringLiteral("/nonexistent/firmware.hex")}, 1},
    {"ports_with_argument", {QStringLiteral("ports"), QStringLiteral("all")}, 2},
    {"doctor_with_argument", {QStringLiteral("doctor"), QStringLiteral("now")}, 2},
    {"dict_without_action", {QStringLiteral("dict")}, 2},
    {"dict_unknown_action", {QStringLiteral("dict"), QStringLiteral("show")}, 2},
    {"dict_check_without_file", {QStringLiteral("dict"), QStringLiteral("check")}, 2},
    {"dict_text_not_hex", {QStringLiteral("dict"), QStringLiteral("text"), QStringLiteral("0x3001G")}, 2},
    {"dict_lang_only_for_text",
     {QStringLiteral("dict"), QStringLiteral("list"), QStringLiteral("--lang"), QStringLiteral("English")},
     2},
    {"update_unknown_option", {QStringLiteral("update"), QStringLiteral("--fast")}, 2},
    {"read_without_out", {QStringLiteral("read"), QStringLiteral("--port"), QStringLiteral("X")}, 2},
    {"hex_bin_and_info",
     {QStringLiteral("hex"), QStringLiteral("x.hex"), QStringLiteral("--bin"), QStringLiteral("y"),
      QStringLiteral("--info")},
     2},
    {"json_and_quiet", {QStringLiteral("ports"), QStringLiteral("--json"), QStringLiteral("--quiet")}, 2},
    {"json_of_a_log", {QStringLiteral("log"), QStringLiteral("--json")}, 2},

};

void PrintTo(const TUsageCase &c, std::ostream *os) { *os << c.name; }

class CliUsage : public testing::TestWithParam<TUsageCase> {};

TEST_P(CliUsage, ExitCodeAndSomethingToRead) {
  const TRun run = runCli(GetParam().args);
  EXPECT_EQ(run.exitCode, GetParam().exitCode);
  // Help goes to stdout and names the commands; every failure explains itself on stderr.
  if (GetParam().exitCode == 0)
    EXPECT_TRUE(run.out.contains(QLatin1String(GetParam().shows))) << run.out.toStdString();
  else
    EXPECT_FALSE(run.err.isEmpty());
  // A usage error ends as every failure does: as lines, or as one document
  // when --json was asked for.
  if (GetParam().exitCode == 2 && GetParam().args.contains(QStringLiteral("--json"))) {
    // Output that is not valid JSON parses to an empty object, whose missing result then fails the
    // next check, so no separate parse check is needed.
    const QJsonObject document = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(document.value(QStringLiteral("result")).toString(), QStringLiteral("FAIL"))
        << run.out.toStdString();
    EXPECT_EQ(document.value(QStringLiteral("code")).toInt(), 952) << run.out.toStdString();
    EXPECT_FALSE(document.value(QStringLiteral("message")).toString().isEmpty());
  } else if (GetParam().exitCode == 2) {
    // The three lines must open the output in this order; the wording of the message is left free.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("result=FAIL\ncode=952\nmessage=")))
        << run.out.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Args, CliUsage, testing::ValuesIn(usageCases),
                         [](const testing::TestParamInfo<TUsageCase> &p) {
                           // Here too the name becomes part of the test's name and must be unique
                           // within the table.
                           return std::string(p.param.name);
                         });

} // namespace
