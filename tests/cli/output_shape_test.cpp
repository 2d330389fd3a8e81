// Every command ends alike: result=OK, or result=FAIL with code= and
// message=, as lines, with --quiet alone, or as members of one JSON
// document with --json. Commands run without an instrument here.
#include "cli_run.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct TShapeCase {
  const char *name;
  QStringList args;
  bool ok;
  int code = 0; // when it fails; -1: any
};

// Files the cases read, in a folder of their own.
const QTemporaryDir &files() {
  static const QTemporaryDir dir = [] {
    QTemporaryDir made;
    QFile good(made.filePath(QStringLiteral("good.hex")));
    good.open(QIODevice::WriteOnly);
    good.write(":02001000AABB89\n:00000001FF\n");
    QFile bad(made.filePath(QStringLiteral("bad.hex")));
    bad.open(QIODevice::WriteOnly);
    bad.write(":0100000011EF\n");
    return made;
  }();
  return dir;
}

QString file(const char *name) { return files().filePath(QLatin1String(name)); }

// No adapter anywhere: the instrument's commands fail at the port.
QProcessEnvironment withoutAdapters() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"));
  return env;
}

std::vector<TShapeCase> shapeCases() {
  return {
      {"hex_loads", {QStringLiteral("hex"), file("good.hex")}, true},
      {"hex_bad_checksum", {QStringLiteral("hex"), file("bad.hex")}, false, 405},
      {"hex_missing_file", {QStringLiteral("hex"), file("none.hex")}, false, 716},
      {"hex_bin_not_written",
       {QStringLiteral("hex"), file("good.hex"), QStringLiteral("--bin"), file("no/such/out.bin")},
       false,
       950},
      {"ports", {QStringLiteral("ports")}, true},
      {"identify_without_adapter", {QStringLiteral("identify")}, false, 717},
      {"update_without_adapter", {QStringLiteral("update")}, false, 717},
      {"update_missing_firmware",
       {QStringLiteral("update"), QStringLiteral("--firmware"), file("none.hex")},
       false,
       716},
  };
}

void PrintTo(const TShapeCase &c, std::ostream *os) { *os << c.name; }

class CliOutputShape : public testing::TestWithParam<TShapeCase> {};

TEST_P(CliOutputShape, LinesQuietAndJsonEndAlike) {
  const TShapeCase &c = GetParam();
  const TRun lines = runCli(c.args, withoutAdapters());
  EXPECT_EQ(lines.exitCode, c.ok ? 0 : 1) << lines.err.toStdString();
  QStringList tail = lines.out.trimmed().split(QLatin1Char('\n'));
  if (c.ok) {
    tail = tail.mid(tail.size() - 1);
    EXPECT_EQ(tail.constFirst(), QStringLiteral("result=OK")) << lines.out.toStdString();
  } else {
    ASSERT_GE(tail.size(), 3) << lines.out.toStdString();
    tail = tail.mid(tail.size() - 3);
    EXPECT_EQ(tail[0], QStringLiteral("result=FAIL")) << lines.out.toStdString();
    if (c.code >= 0) {
      EXPECT_EQ(tail[1], QStringLiteral("code=%1").arg(c.code));
    }
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^message=.+$")).match(tail[2]).hasMatch());
    EXPECT_EQ(lines.out.count(QStringLiteral("result=")), 1) << lines.out.toStdString();
    EXPECT_FALSE(lines.err.isEmpty()) << "a failure explains itself on stderr";
  }
  EXPECT_FALSE(lines.err.contains(QLatin1String("Open_USB_Device"))) << lines.err.toStdString();

  const TRun quiet = runCli(c.args + QStringList{QStringLiteral("--quiet")}, withoutAdapters());
  EXPECT_EQ(quiet.exitCode, lines.exitCode);
  for (const QString &line : quiet.out.trimmed().split(QLatin1Char('\n')))
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z][a-z0-9_]*=")).match(line).hasMatch())
        << line.toStdString();
  EXPECT_TRUE(quiet.out.endsWith(tail.join(QLatin1Char('\n')) + QLatin1Char('\n')))
      << quiet.out.toStdString();

  const TRun json = runCli(c.args + QStringList{QStringLiteral("--json")}, withoutAdapters());
  EXPECT_EQ(json.exitCode, lines.exitCode);
  QJsonParseError error{};
  const QJsonObject document = QJsonDocument::fromJson(json.out.toUtf8(), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.toStdString();
  EXPECT_EQ(document.value(QStringLiteral("result")).toString(), c.ok ? "OK" : "FAIL");
  if (!c.ok) {
    EXPECT_TRUE(document.value(QStringLiteral("code")).isDouble());
    EXPECT_FALSE(document.value(QStringLiteral("message")).toString().isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, CliOutputShape, testing::ValuesIn(shapeCases()),
                         [](const testing::TestParamInfo<TShapeCase> &p) {
                           return std::string(p.param.name);
                         });

// The lists of ports and checks are arrays of the document.
TEST(CliJson, PortsAndDoctorListTheirItems) {
  for (const auto &[command, member] : {std::pair{"ports", "ports"}, std::pair{"doctor", "checks"}}) {
    const TRun run = runCli({QLatin1String(command), QStringLiteral("--json")}, withoutAdapters());
    const QJsonObject document = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_TRUE(document.value(QLatin1String(member)).isArray()) << run.out.toStdString();
    EXPECT_TRUE(document.contains(QStringLiteral("result"))) << run.out.toStdString();
  }
  const TRun doctor = runCli({QStringLiteral("doctor"), QStringLiteral("--json")}, withoutAdapters());
  const QJsonObject document = QJsonDocument::fromJson(doctor.out.toUtf8()).object();
  for (const char *folder : {"settings_file", "temp_folder", "kept_logs", "dataset_folder"})
    EXPECT_FALSE(document.value(QLatin1String(folder)).toString().isEmpty()) << folder;
}

} // namespace
