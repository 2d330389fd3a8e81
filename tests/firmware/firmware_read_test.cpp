// An instrument's firmware read into a firmware file on the simulated
// instrument: the file holds every word and configuration byte of the part
// as the simulator's own HEX reader takes it, erased pages are left out
// without being read, nothing is written into program memory, and a clone
// made of the file is the original word for word.
#include "firmware/firmware_read.h"
#include "firmware/firmware_read_codes.h"
#include "firmware/firmware_read_estimate.h"
#include "firmware/flash_service.h"
#include "firmware/verify_image.h"
#include "hexfile/hex_reader.h"
#include "update_fixture.h"

#include <functional>

namespace {
// Every word of flash and executive memory and the configuration bytes.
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

// A row far above the image's, alone in its page: pages of erased flash
// lie on both sides of it.
constexpr uint32_t lonelyRow = 700;
constexpr uint32_t rowAdr = 256;

class FirmwareRead : public TUpdateFixture {
protected:
  TREAD_RESULT read(TReadOptions options = {}) { return FW_ReadFirmware(options, &control); }
  // The part's content as the file gives it, by the simulator's reader.
  std::string fileDifference(const QStringList &lines) {
    image = lines;
    return differenceFromImage();
  }
  QString memo() const { return shell.lines.join(u'\n'); }
};

TEST_F(FirmwareRead, FileHoldsThePartWordForWordAndLeavesErasedPagesUnread) {
  chip.executive().install();
  chip.memory().poke(lonelyRow * rowAdr + 6, 0x123456);
  const std::vector<uint32_t> before = contents(chip);

  const TREAD_RESULT result = read();

  ASSERT_TRUE(result.ok) << result.message.toStdString() << '\n' << memo().toStdString();
  EXPECT_EQ(fileDifference(result.lines), "");
  EXPECT_TRUE(contents(chip) == before) << "the read wrote into the part";
  EXPECT_EQ(runtime.rowsWritten(), 0);
  EXPECT_EQ(runtime.state(), SimFlashRuntime::State::Application);
  // Rows 0-19 hold the image, row 700 the word: four pages read row by
  // row, the 167 others skipped by their CRC.
  EXPECT_EQ(result.tally.pagesErased, 167);
  EXPECT_EQ(result.tally.rowsRead, 32);
  EXPECT_EQ(result.tally.rowsWithData, 14);
  const TFIRMWARE_INFO &info = result.info;
  EXPECT_EQ(info.version, QStringLiteral("G01.04"));
  EXPECT_EQ(info.rows, 14);
  ASSERT_EQ(info.ranges.size(), 3u);
  EXPECT_EQ(UPD_RangeText(info.ranges[2]), QStringLiteral("0x02BC00-0x02BCFE"));
  EXPECT_EQ(info.bootRows, 8);
  EXPECT_EQ(info.configBytes.toHex().toUpper(), QByteArray("CF7F87E3FB3FFF5F"));
  EXPECT_EQ(info.executiveRows, 0);
  // Each range checked against the part once more.
  EXPECT_EQ(control.progress.crcs.size(), 3u);
  EXPECT_EQ(result.lines.constFirst(), QStringLiteral(":020000040000FA"));
}

// doctor --measure's figure for a read, against what one took.
TEST_F(FirmwareRead, EstimateFollowsTheTransfersAReadTakes) {
  chip.executive().install();
  chip.memory().poke(lonelyRow * rowAdr + 6, 0x123456);
  const TREAD_RESULT result = read();
  ASSERT_TRUE(result.ok);
  QByteArray part(0x2100000, char(0xFF));
  uint32_t stored = 0, low = 0, high = 0;
  ASSERT_EQ(hLoadFromTSLHex(result.lines, part, nullptr, 0, uint32_t(part.size()), 0,
                            uint32_t(part.size()) - 1, stored, low, high, false),
            0);
  TFLUSHY_CAPA capa;
  FLS_Defaults(2, capa);
  const double estimate = double(FW_ReadTransfers(part, capa));
  EXPECT_NEAR(estimate, double(result.transfers), 0.1 * double(result.transfers));
}

TEST_F(FirmwareRead, WithExecutiveTheFileHoldsExecutiveMemoryTooAndAnUpdateRefusesIt) {
  chip.executive().install();
  TReadOptions options;
  options.withExecutive = true;
  const TREAD_RESULT result = read(options);
  ASSERT_TRUE(result.ok) << result.message.toStdString();
  EXPECT_GT(result.info.executiveRows, 0);
  TFIRMWARE_INFO info = FW_DescribeFirmware(result.lines);
  FW_AskTheUpdate(result.lines, info);
  EXPECT_EQ(info.updateCode, UPD_E_OUTSIDE);
}

TEST_F(FirmwareRead, PartWithoutExecutiveIsRefusedUnlessTheReadMayWriteIt) {
  const std::vector<uint32_t> before = contents(chip);
  ASSERT_FALSE(executiveInstalled());

  const TREAD_RESULT refused = read();
  EXPECT_EQ(refused.code, FW_E_NO_EXECUTIVE) << refused.message.toStdString();
  EXPECT_TRUE(refused.message.contains(QStringLiteral("--load-executive")));
  EXPECT_TRUE(refused.lines.isEmpty());
  EXPECT_TRUE(contents(chip) == before);
  EXPECT_EQ(runtime.state(), SimFlashRuntime::State::Application);

  TReadOptions options;
  options.loadExecutive = true;
  const TREAD_RESULT loaded = read(options);
  ASSERT_TRUE(loaded.ok) << loaded.message.toStdString() << '\n' << memo().toStdString();
  EXPECT_TRUE(loaded.executiveLoaded);
  EXPECT_EQ(differenceFromExecutive(), "");
  EXPECT_TRUE(memo().contains(QStringLiteral("EXECUTIVE WRITTEN into executive memory")));
  EXPECT_EQ(fileDifference(loaded.lines), "") << "program memory stays as it was";
  EXPECT_EQ(runtime.state(), SimFlashRuntime::State::Application);
}

TEST_F(FirmwareRead, StopEndsTheReadWithoutAFileAndRestartsTheInstrument) {
  chip.executive().install();
  shell.onProgress = [](int, int position) {
    if (position == 2)
      JOB_RequestStop();
  };
  const TREAD_RESULT result = read();
  EXPECT_EQ(result.code, UPD_E_STOPPED);
  EXPECT_TRUE(result.lines.isEmpty());
  EXPECT_EQ(result.tally.rowsRead, 16) << "stopped after the page in hand";
  EXPECT_EQ(runtime.state(), SimFlashRuntime::State::Application);
  EXPECT_EQ(SER().pinImage() & 0xF0, 0) << "the pins are released";
}

// A -> file -> B -> verify: B becomes A's exact copy, proven by the
// executive's CRCs and word for word.
TEST_F(FirmwareRead, FileUpdatesAnotherInstrumentIntoAnExactCopy) {
  chip.executive().install();
  chip.memory().poke(lonelyRow * rowAdr + 6, 0x123456);
  const std::vector<uint32_t> original = contents(chip);
  const TREAD_RESULT a = read();
  ASSERT_TRUE(a.ok) << a.message.toStdString();

  ASSERT_TRUE(runtime.loadImage(FW_TestImage("G01.02")));
  chip.executive().install();
  ASSERT_FALSE(contents(chip) == original);
  select(a.lines);
  const TUPD_RESULT b = update();
  ASSERT_TRUE(b.ok) << b.message.toStdString() << '\n' << memo().toStdString();
  EXPECT_EQ(b.verified, TUpdVerified::Full);
  const TVERIFY_RESULT verified = FW_VerifyImage(UPD_ReadOptions(), false, &control);
  EXPECT_TRUE(verified.ok) << verified.message.toStdString();
  EXPECT_EQ(verified.verified, TUpdVerified::Full);
  EXPECT_TRUE(contents(chip) == original);
}
} // namespace
