// A script's guards refuse before anything is erased, and a dry run says
// what would run and writes nothing.
#include "update_fixture.h"

namespace {
std::vector<uint32_t> flashWords(Pic24Target &chip) {
  std::vector<uint32_t> words;
  for (uint32_t a = 0; chip.memory().isFlash(a); a += 2)
    words.push_back(chip.memory().read(a));
  return words;
}

struct TGuardCase {
  const char *name;
  const char *instrument;
  bool blank;     // no firmware runs: the in-circuit way
  bool executive; // the part holds the programming executive
  TUpdateOptions options;
  int32_t code;
  const char *message;
  const char *mode;
};
void PrintTo(const TGuardCase &c, std::ostream *out) { *out << c.name; }

TUpdateOptions with(void (*set)(TUpdateOptions &)) {
  TUpdateOptions options;
  set(options);
  return options;
}

const TGuardCase guardCases[] = {
    {"OtherVersionExpected", "G01.04", false, false,
     with([](TUpdateOptions &o) { o.expectVersion = QStringLiteral("G01.06"); }), UPD_E_UNEXPECTED_VERSION,
     "IMAGE VERSION <G01.05>, EXPECTED <G01.06>", "LIVE"},
    {"DowngradeRefused", "G01.06", false, false, with([](TUpdateOptions &o) { o.noDowngrade = true; }),
     UPD_E_DOWNGRADE, "DOWNGRADE REFUSED: the image is older than the instrument's", "LIVE"},
    {"DryRunLive", "G01.04", false, false, with([](TUpdateOptions &o) { o.dryRun = true; }), 0, "", "LIVE"},
    {"DryRunPrime", "G01.04", true, false, with([](TUpdateOptions &o) { o.dryRun = true; }), 0, "", "PRIME"},
    {"DryRunRecovery", "G01.04", true, true, with([](TUpdateOptions &o) { o.dryRun = true; }), 0, "",
     "RECOVERY"},
    {"DryRunStillGuarded", "G01.06", false, false, with([](TUpdateOptions &o) {
       o.dryRun = true;
       o.noDowngrade = true;
     }),
     UPD_E_DOWNGRADE, "DOWNGRADE REFUSED: the image is older than the instrument's", "LIVE"},
};

class UpdateGuards : public TUpdateFixture, public ::testing::WithParamInterface<TGuardCase> {};

TEST_P(UpdateGuards, NothingIsWritten) {
  const TGuardCase &c = GetParam();
  ASSERT_TRUE(runtime.loadImage(FW_TestImage(c.instrument)));
  if (c.blank) {
    chip.memory().eraseFlash();
    runtime.powerOn();
  }
  if (c.executive)
    chip.executive().install();
  const std::vector<uint32_t> before = flashWords(chip);

  const TUPD_RESULT result = updateFirmware(c.options, &control);

  EXPECT_EQ(result.code, c.code) << result.message.toStdString();
  EXPECT_EQ(result.ok, c.code == 0);
  EXPECT_EQ(result.message, QString::fromLatin1(c.message));
  EXPECT_EQ(result.mode, QString::fromLatin1(c.mode));
  EXPECT_EQ(result.verified, TUpdVerified::None);
  EXPECT_TRUE(flashWords(chip) == before) << "the run wrote into the part";
  EXPECT_EQ(runtime.rowsWritten(), 0);
  EXPECT_EQ(control.progress.rowsWritten, 0);
  if (result.dryRun && result.ok) {
    EXPECT_GT(result.plannedRows, 0);
    EXPECT_TRUE(memoHas(QStringLiteral("DRY RUN: MODE=<%1> rows=<%2> estimated=<%3 s>, nothing written")
                            .arg(result.mode)
                            .arg(result.plannedRows)
                            .arg(result.estimateSeconds)))
        << shell.lines.join(u'\n').toStdString();
    EXPECT_TRUE(memoHas(QStringLiteral("RESULT DRY RUN: nothing written")) ||
                memoHas(QStringLiteral("result:OK")));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateGuards, ::testing::ValuesIn(guardCases),
                         [](const ::testing::TestParamInfo<TGuardCase> &param) {
                           return std::string(param.param.name);
                         });
} // namespace
