// The instrument compared with the image without writing: equal, a changed
// word named by its row, a changed configuration byte, and an instrument
// whose part holds no executive, compared by its version alone.
#include "firmware/verify_image.h"
#include "update_fixture.h"

#include <functional>

namespace {
// Every word and configuration byte the part holds.
std::vector<uint32_t> contents(Pic24Target &chip) {
  std::vector<uint32_t> words;
  Pic24ProgramSpace &memory = chip.memory();
  for (uint32_t a = 0; memory.isFlash(a); a += 2)
    words.push_back(memory.read(a));
  for (uint32_t a = 0x800000; memory.isExec(a); a += 2)
    words.push_back(memory.read(a));
  for (uint32_t k = 0; k < 8; ++k)
    words.push_back(memory.config(k));
  return words;
}

// In row 0x11 of 256 addresses, inside the rows the test image covers.
constexpr uint32_t changedAddress = 0x1102;

struct TVerifyCase {
  const char *name;
  const char *instrument; // the version the part holds
  std::function<void(Pic24Target &)> change;
  bool versionEnough;
  int32_t code;
  TUpdVerified verified;
  std::vector<uint32_t> rows;
  const char *message;
};
void PrintTo(const TVerifyCase &c, std::ostream *out) { *out << c.name; }

void removeExecutive(Pic24Target &chip) {
  for (uint32_t a = 0x800000; chip.memory().isExec(a); a += 2)
    chip.memory().poke(a, 0xFFFFFF);
}

const TVerifyCase verifyCases[] = {
    {"Equal", "G01.05", nullptr, false, 0, TUpdVerified::Full, {}, ""},
    {"OneWordChanged",
     "G01.05",
     [](Pic24Target &chip) { chip.memory().poke(changedAddress, chip.memory().read(changedAddress) ^ 0x10); },
     false,
     UPD_E_DIFFERS,
     TUpdVerified::None,
     {0x11},
     "DIFFERS FROM THE IMAGE: rows 0x0011 (0x001100)"},
    {"ConfigurationChanged",
     "G01.05",
     [](Pic24Target &chip) {
       const uint8_t byte = chip.memory().config(1);
       chip.memory().programConfig(0xF80006, uint8_t(byte & (byte - 1)));
     },
     false,
     UPD_E_DIFFERS,
     TUpdVerified::None,
     {},
     "DIFFERS FROM THE IMAGE: configuration 0xF80006"},
    // Data past the image's last row: an update would have erased it.
    {"DataPastTheImage",
     "G01.05",
     [](Pic24Target &chip) { chip.memory().poke(0x40000, 0x000123); },
     false,
     UPD_E_DIFFERS,
     TUpdVerified::None,
     {0x400},
     "DIFFERS FROM THE IMAGE: rows 0x0400 (0x040000)"},
    {"NoExecutive",
     "G01.05",
     removeExecutive,
     false,
     UPD_E_VERSION_ONLY,
     TUpdVerified::Version,
     {},
     "COMPARED BY VERSION ONLY: runs <G01.05>, the rows were not read"},
    {"NoExecutiveVersionEnough", "G01.05", removeExecutive, true, 0, TUpdVerified::Version, {}, ""},
    {"NoExecutiveOtherVersion",
     "G01.04",
     removeExecutive,
     true,
     UPD_E_DIFFERS,
     TUpdVerified::None,
     {},
     "DIFFERS FROM THE IMAGE: running=<G01.04> image=<G01.05>"},
};

class VerifyImage : public TUpdateFixture, public ::testing::WithParamInterface<TVerifyCase> {};

TEST_P(VerifyImage, ComparesWithoutWritingAndNamesWhatDiffers) {
  const TVerifyCase &c = GetParam();
  ASSERT_TRUE(runtime.loadImage(FW_TestImage(c.instrument)));
  chip.executive().install();
  // Changed under the running application, as a fault in the field would.
  if (c.change)
    c.change(chip);
  const std::vector<uint32_t> before = contents(chip);

  const TVERIFY_RESULT result = FW_VerifyImage(UPD_ReadOptions(), c.versionEnough, &control);

  EXPECT_EQ(result.code, c.code) << result.message.toStdString() << "\n"
                                 << shell.lines.join(u'\n').toStdString();
  EXPECT_EQ(result.ok, c.code == 0);
  const QString message = QString::fromLatin1(c.message);
  EXPECT_TRUE(message.isEmpty() ? result.message.isEmpty() : result.message.startsWith(message))
      << result.message.toStdString();
  EXPECT_EQ(result.verified, c.verified);
  EXPECT_EQ(result.differingRows, c.rows);
  EXPECT_EQ(result.imageVersion, QStringLiteral("G01.05"));
  // Its lines say what it does.
  EXPECT_TRUE(memoHas(QStringLiteral("COMPARE %1 WITH G01.05").arg(QLatin1String(c.instrument))))
      << shell.lines.join(u'\n').toStdString();
  EXPECT_TRUE(contents(chip) == before) << "the compare wrote into the part";
  EXPECT_EQ(runtime.rowsWritten(), 0);
  // Held in circuit only for the CRCs: the application runs again.
  EXPECT_EQ(runtime.state(), SimFlashRuntime::State::Application);
}

INSTANTIATE_TEST_SUITE_P(Cases, VerifyImage, ::testing::ValuesIn(verifyCases),
                         [](const ::testing::TestParamInfo<TVerifyCase> &param) {
                           return std::string(param.param.name);
                         });

class VerifyCrcs : public TUpdateFixture {};

// The rows match, but nothing answers before or after: no working
// instrument, whatever its rows hold.
TEST_F(VerifyCrcs, AnApplicationThatNeverAnswersIsReported) {
  ASSERT_TRUE(runtime.loadImage(FW_TestImage("G01.05")));
  chip.executive().install();
  adapter->instrument().setFaults({.silence = true});
  const TVERIFY_RESULT result = FW_VerifyImage(UPD_ReadOptions(), false, &control);
  EXPECT_EQ(result.code, UPD_E_NO_APPLICATION) << result.message.toStdString();
  EXPECT_EQ(result.verified, TUpdVerified::Full);
}

// The CRCs of a difference narrow it down and are all kept for the report.
TEST_F(VerifyCrcs, EveryCrcComparedIsKept) {
  ASSERT_TRUE(runtime.loadImage(FW_TestImage("G01.05")));
  chip.executive().install();
  chip.memory().poke(changedAddress, 0);
  const TVERIFY_RESULT result = FW_VerifyImage(UPD_ReadOptions(), false, &control);
  ASSERT_EQ(result.code, UPD_E_DIFFERS);
  const auto &crcs = control.progress.crcs;
  ASSERT_GT(crcs.size(), 2u);
  EXPECT_EQ(crcs.front().range.left(9), QStringLiteral("0x000000-"));
  EXPECT_NE(crcs.front().part, crcs.front().image);
  const auto row = std::find_if(crcs.begin(), crcs.end(), [](const auto &crc) {
    return crc.range == QStringLiteral("0x001100-0x0011FE");
  });
  ASSERT_NE(row, crcs.end());
  EXPECT_NE(row->part, row->image);
}
} // namespace
