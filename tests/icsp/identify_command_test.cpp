// korvanite-cli identify against a simulated instrument behind a virtual
// adapter: its running firmware, then its part in circuit.
#include "pic24/pic24_target.h"
#include "sim_server.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

struct TCliRow {
  const char *label;
  QStringList args;
  bool executive;
  int exitCode;
  const char *out;
  const char *err;
  int faultAfterPinWrites = -1; // the adapter dies (or hangs) after that many
  bool freeze = false;
};
void PrintTo(const TCliRow &c, std::ostream *out) { *out << c.label; }

class TIdentifyCommandTest : public ::testing::TestWithParam<TCliRow> {};

TEST_P(TIdentifyCommandTest, PrintsThePartOrTheErrorAndReleasesThePins) {
  Pic24Target chip(PIC24_EP512GP806());
  if (GetParam().executive)
    chip.executive().install();
  SimAdapter adapter;
  adapter.setPinTarget(&chip);
  adapter.failAfterPinWrites(GetParam().faultAfterPinWrites, GetParam().freeze);
  SimServer server(adapter);
  ASSERT_TRUE(server.start());

  QProcess cli;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"), server.endpoint());
  cli.setProcessEnvironment(env);
  cli.start(QStringLiteral(KORVANITE_CLI_PATH), QStringList{QStringLiteral("identify")} + GetParam().args);
  ASSERT_TRUE(cli.waitForFinished(60000));
  EXPECT_EQ(cli.exitCode(), GetParam().exitCode);
  const QString out = QString::fromUtf8(cli.readAllStandardOutput());
  const QString expected = QString::fromLatin1(GetParam().out);
  EXPECT_TRUE(expected.isEmpty() ? out.isEmpty() : out.startsWith(expected)) << out.toStdString();
  EXPECT_TRUE(QString::fromUtf8(cli.readAllStandardError()).contains(QLatin1String(GetParam().err)));
  server.stop();
  if (GetParam().faultAfterPinWrites >= 0)
    return; // a dead adapter hands nothing back
  EXPECT_EQ(adapter.lineState().bitMask & 0xF0, 0) << "pins handed back as inputs";
  EXPECT_EQ(chip.mode(), Pic24Target::Mode::Run);
}

const TCliRow rows[] = {
    // Runs the whole job; the error paths of identification are covered in process.
    {"WithExecutive",
     {},
     true,
     0,
     "firmware=G1.05.0\nserial=4800123\npart=PIC24EP512GP806(A4)\nfamily=1\nexecutive=yes\nexecutive_version="
     "3.1\n"
     "result=OK\n",
     ""},
    {"UnknownPort",
     {QStringLiteral("--port"), QStringLiteral("USB:[NOSUCH]")},
     false,
     1,
     "result=FAIL\ncode=717\nmessage=PORT NOT OPENED USB:[NOSUCH]\n",
     "cannot open \"USB:[NOSUCH]\""},
    {"StrayArgument",
     {QStringLiteral("now")},
     false,
     2,
     "result=FAIL\ncode=952\nmessage=identify takes no arguments",
     "identify takes no arguments"},
    {"AdapterClosedMidway",
     {},
     true,
     1,
     "firmware=G1.05.0\nserial=4800123\nresult=FAIL\ncode=501\nmessage=ADAPTER FAILED [",
     "ADAPTER FAILED [",
     3000},
    // A frozen adapter is named as one, not as a failed pin write.
    {"AdapterFrozenMidway",
     {},
     true,
     1,
     "firmware=G1.05.0\nserial=4800123\nresult=FAIL\ncode=953\nmessage=ADAPTER DOES NOT ANSWER: "
     "USB:[SIM48001]",
     "ADAPTER DOES NOT ANSWER: USB:[SIM48001]",
     1500,
     true},
};
INSTANTIATE_TEST_SUITE_P(Cli, TIdentifyCommandTest, ::testing::ValuesIn(rows),
                         [](const auto &row) { return std::string(row.param.label); });

} // namespace
