// What a result says was proven: the level a successful run reached, a
// success not proven in full turned into a failure on request, and the
// boot loader's erase replies held to one per page.
#include "update_fixture.h"

namespace {
struct TProofCase {
  const char *name;
  std::vector<std::pair<const char *, const char *>> settings;
  TUpdVerified verified;
  const char *memo;
};
void PrintTo(const TProofCase &c, std::ostream *out) { *out << c.name; }

const TProofCase proofCases[] = {
    {"ExecutiveCrc", {}, TUpdVerified::Full, "VERIFIED=<FULL> every range written matches the image"},
    {"WithoutExecutive",
     {{"UseExecutive", "0"}},
     TUpdVerified::Version,
     "VERIFIED=<VERSION> NOT PROVEN IN FULL: only the running version was checked"},
    {"CrcOff",
     {{"VerifyImage", "0"}},
     TUpdVerified::Version,
     "VERIFIED=<VERSION> NOT PROVEN IN FULL: only the running version was checked"},
    {"ChecksOff",
     {{"Verify", "0"}},
     TUpdVerified::None,
     "VERIFIED=<NONE> NOT PROVEN: nothing was checked ([Flash] Verify=0)"},
};

class UpdateProof : public TUpdateFixture, public ::testing::WithParamInterface<TProofCase> {};

TEST_P(UpdateProof, TheLevelReachedIsSaidAndCanBeRequired) {
  const TProofCase &c = GetParam();
  for (const auto &[key, value] : c.settings)
    setFlash(key, value);

  const TUPD_RESULT result = update();
  EXPECT_TRUE(result.ok) << result.code << " " << result.message.toStdString();
  EXPECT_EQ(result.verified, c.verified);
  EXPECT_TRUE(memoHas(QString::fromLatin1(c.memo))) << shell.lines.join(u'\n').toStdString();
  EXPECT_EQ(differenceFromImage(), "");

  // Required in full, anything less is a failure with its own code; the
  // firmware is in, only unproven.
  ASSERT_TRUE(runtime.loadImage(FW_TestImage("G01.04")));
  setFlash("RequireVerified", "1");
  shell.lines.clear();
  const TUPD_RESULT required = update();
  if (c.verified == TUpdVerified::Full) {
    EXPECT_TRUE(required.ok) << required.code << " " << required.message.toStdString();
    return;
  }
  EXPECT_EQ(required.code, UPD_E_NOT_VERIFIED);
  EXPECT_EQ(
      required.message,
      QStringLiteral("NOT VERIFIED IN FULL: verified=<%1>, required full").arg(UPD_VerifiedText(c.verified)));
  // What was proven is said, the failure notwithstanding.
  EXPECT_EQ(required.verified, c.verified);
  EXPECT_EQ(lastSound(), SND_UpdateFailure);
  EXPECT_TRUE(memoHas(QStringLiteral("RESULT ERROR (E724)=<%1>").arg(required.message)));
}

INSTANTIATE_TEST_SUITE_P(Levels, UpdateProof, ::testing::ValuesIn(proofCases),
                         [](const ::testing::TestParamInfo<TProofCase> &param) {
                           return std::string(param.param.name);
                         });

// An adapter whose CBUS pins do not reach the part: the look for the
// executive and the reset pulse after it do nothing, the running firmware
// restarts into its boot loader as without them, and only the version can
// be proven.
class UpdateWithoutPins : public TUpdateFixture {};

TEST_F(UpdateWithoutPins, PinsThatDoNotReachThePartLeaveTheVersionOnly) {
  runtime.setFaults({.pinsUnwired = true});
  const TUPD_RESULT result = update();
  EXPECT_TRUE(result.ok) << result.code << " " << result.message.toStdString();
  EXPECT_EQ(result.mode, QStringLiteral("LIVE"));
  EXPECT_EQ(result.verified, TUpdVerified::Version);
  EXPECT_EQ(shell.lines.filter(QStringLiteral("image not verified in full:")).size(), 1);
  EXPECT_EQ(adapter->instrument().identity().vers, QStringLiteral("G01.05"));
  EXPECT_EQ(runtime.protocolErrors(), 0) << runtime.firstProtocolError();
}

struct TEraseCase {
  const char *name;
  int messages; // 'E' messages before 'X'
  int32_t code;
  const char *message;
};
void PrintTo(const TEraseCase &c, std::ostream *out) { *out << c.name; }

class BootLoaderErase : public TUpdateFixture, public ::testing::WithParamInterface<TEraseCase> {};

// 171 pages of 8 rows, two more of executive memory: a boot loader may
// report each, its own among them, or more; only an 'X' after no page, or
// a stream of 'E's that never ends, fails.
TEST_P(BootLoaderErase, RepliesAreHeldToThePagesOfThePart) {
  const TEraseCase &c = GetParam();
  runtime.setFaults({.eraseMessages = c.messages});
  const TUPD_RESULT result = update();
  EXPECT_EQ(result.code, c.code) << result.message.toStdString();
  EXPECT_EQ(result.message.toStdString(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, BootLoaderErase,
    ::testing::Values(TEraseCase{"OnePerPage", 170, 0, ""},
                      TEraseCase{"EveryPageAndTheExecutives", 173, 0, ""},
                      TEraseCase{"MoreThanThePartHasPages", 400, 0, ""},
                      TEraseCase{"FinishedWithoutAPage", 0, UPD_E_ERASE_NOT_DONE,
                                 "FLUSHY ERASE FAILED: finished without erasing a page"},
                      TEraseCase{
                          "NeverEnding", 800, UPD_E_OUT_OF_STEP,
                          "FLUSHY UNEXPECTED MESSAGE expected=<X> received=<E 0x02B4>: 693 erases, the "
                          "part has 173 pages"}),
    [](const ::testing::TestParamInfo<TEraseCase> &param) { return std::string(param.param.name); });
} // namespace
