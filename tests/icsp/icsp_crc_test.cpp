// The executive's CRCP against the CRC the tool computes from an image:
// both over the same packed words, unwritten locations as 0xFFFFFF.
#include "icsp/pic_crc.h"
#include "icsp/pic_operations.h"
#include "icsp_fixture.h"
#include "pic24/pic24_target.h"

namespace {
TEST(PicCrc, IsCrc16CcittWithTheCheckValueOfTheExecutive) { EXPECT_EQ(PIC_CrcCcitt("123456789"), 0x29B1); }

class TIcspCrcTest : public TIcspFixture {
protected:
  void SetUp() override {
    TIcspFixture::SetUp();
    chip.executive().install();
    // Instructions from 0x000400 and at the start of executive memory; the
    // rest of each image stays unwritten.
    for (uint32_t i = 0; i < 300; ++i)
      put(flashImage, 0, 0x000400 + 2 * i, (0x9E3779u * (i + 1)) & 0xFFFFFF);
    for (uint32_t i = 0; i < 40; ++i)
      put(execImage, 0x800000, 0x800000 + 2 * i, (0x7F4A7Cu * (i + 3)) & 0xFFFFFF);
    for (const uint32_t id : {0x800FF0u, 0x800FF2u}) // the executive's ID and version
      put(execImage, 0x800000, id, chip.memory().read(id));
    connect(&chip);
    PIC_Identify();
    PIC_EnterEicsp();
    ASSERT_EQ(PIC_ErrorText(), QString());
  }
  void put(QByteArray &image, uint32_t start, uint32_t address, uint32_t word) {
    const qsizetype at = 2 * qsizetype(address - start);
    for (int k = 0; k < 3; ++k)
      image[at + k] = char(word >> 8 * k);
    chip.memory().poke(address, word);
  }
  uint16_t execCrc(uint32_t address, uint32_t count) {
    uint16_t crc = 0;
    EXPECT_TRUE(PIC_ExecCrc(address, count, crc)) << PIC_ErrorText().toStdString();
    return crc;
  }

  Pic24Target chip{PIC24_EP512GP806()};
  QByteArray flashImage = QByteArray(2 * 0x1000, char(0xFF));
  QByteArray execImage = QByteArray(2 * 0x1000, char(0xFF));
};

TEST_F(TIcspCrcTest, ExecutiveAndImageAgree) {
  struct Row {
    uint32_t address;
    uint32_t count;
  };
  // Whole rows, an odd count, a range running into unwritten flash and past
  // the image's end, executive memory.
  for (const Row r : {Row{0x000400, 256}, Row{0x000400, 257}, Row{0x000300, 600}, Row{0x000000, 0x1000}}) {
    EXPECT_EQ(execCrc(r.address, r.count), PIC_ImageCrc(flashImage, 0, r.address, r.count))
        << std::hex << r.address << "+" << r.count;
  }
  EXPECT_EQ(execCrc(0x800000, 0x800), PIC_ImageCrc(execImage, 0x800000, 0x800000, 0x800));
  EXPECT_EQ(chip.diag().errorCount(), 0) << chip.diag().firstError();
}

TEST_F(TIcspCrcTest, OneFlippedByteChangesTheCrc) {
  const uint16_t image = PIC_ImageCrc(flashImage, 0, 0x000400, 256);
  ASSERT_EQ(execCrc(0x000400, 256), image);
  for (const uint32_t flip : {0x000001u, 0x000100u, 0x010000u}) {
    chip.memory().poke(0x000500, chip.memory().read(0x000500) ^ flip);
    EXPECT_NE(execCrc(0x000400, 256), image) << std::hex << flip;
    chip.memory().poke(0x000500, chip.memory().read(0x000500) ^ flip);
  }
}

TEST_F(TIcspCrcTest, RangeOutsideProgramMemoryIsRefused) {
  uint16_t crc = 0x1234;
  EXPECT_FALSE(PIC_ExecCrc(0x055800, 16, crc));
  EXPECT_EQ(crc, 0x1234);
  EXPECT_EQ(PIC().err.cod, 902) << PIC_ErrorText().toStdString();
  PIC_ClearError();
  // Still in step: the next command is answered.
  EXPECT_EQ(execCrc(0x000400, 2), PIC_ImageCrc(flashImage, 0, 0x000400, 2));
}
} // namespace
