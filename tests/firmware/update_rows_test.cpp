// The row lists of the boot loader transfer and the in-circuit writer, and
// the in-circuit duration estimate.
#include "firmware/boot_loader_transfer.h"
#include "firmware/executive_path.h"
#include "firmware/flash_service.h"
#include "firmware/update_firmware.h"
#include "foundation/bytes.h"
#include "icsp/pic_state.h"

#include <gtest/gtest.h>

namespace {
TFLUSHY_CAPA geometry() {
  TFLUSHY_CAPA capa;
  FLS_Defaults(2, capa);
  return capa;
}

// An image with bytes at the given HEX byte addresses.
QByteArray imageWith(std::initializer_list<std::pair<uint32_t, uint8_t>> bytes) {
  QByteArray image(2 * 1368 * 256, char(0xFF));
  for (const auto &[at, value] : bytes)
    image[at] = char(value);
  return image;
}

TEST(UpdateRows, BootLoaderListSkipsBootAndErasedRowsAndPutsExecutiveRowsLast) {
  // Row 0, a boot loader row (9) and row 20 hold data.
  const QByteArray image = imageWith({{0, 0x11}, {2 * 9 * 256, 0x22}, {2 * 20 * 256 + 5, 0x33}});
  const QStringList exec{QStringLiteral("0x800000:AABB"), QStringLiteral("0x800100:"),
                         QStringLiteral("0x800200:CC")};
  const QStringList rows = BL_BuildRowList(image, geometry(), exec);
  ASSERT_EQ(rows.size(), 4);
  EXPECT_TRUE(rows[0].startsWith(QStringLiteral("0000:11FFFF")));
  EXPECT_TRUE(rows[1].startsWith(QStringLiteral("0014:")));
  EXPECT_EQ(rows[1].size(), 5 + 2 * 384);
  // Sent from the last line up: executive rows rising, then rows 20 and 0.
  EXPECT_EQ(rows[2], QStringLiteral("8002:CC"));
  EXPECT_EQ(rows[3], QStringLiteral("8000:AABB"));
}

TEST(UpdateRows, ChipListHasTheResetVectorAndCutsBootRowsToWholeGroups) {
  // Boot row 8 ends after 5 bytes of data; row 9 is erased.
  const QByteArray image = imageWith({{2 * 8 * 256, 0x01}, {2 * 8 * 256 + 4, 0x02}, {2 * 8 * 256 + 5, 0x03}});
  const QStringList rows = FW_ChipRowList(image, geometry(), {});
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0], QStringLiteral("0000:000804000000FFFFFFFFFFFF"));
  EXPECT_EQ(rows[1], QStringLiteral("0008:01FFFFFF0203FFFFFFFFFFFF"));
}

TEST(UpdateRows, ChipListTakesOnlyTheExecutiveRowsTheListHas) {
  const QStringList rows = FW_ChipRowList(imageWith({}), geometry(), {QStringLiteral("0x800000:AB")});
  EXPECT_EQ(rows, QStringList({QStringLiteral("0000:000804000000FFFFFFFFFFFF"), QStringLiteral("8000:AB")}));
}

TEST(UpdateRows, ExecutiveImageGivesSixteenRowsOnlyFromItsBaseAddress) {
  PIC().curChip = PIC_CatalogueEntry(2); // the PIC24EP512GP806, 128 instructions a row
  QStringList rows;
  // Low address not 0x1000000 (extended linear address 0x0101).
  EXPECT_FALSE(FW_ExecutiveRows({QStringLiteral(":020000040101F8"), QStringLiteral(":0400000011223344A6"),
                                 QStringLiteral(":00000001FF")},
                                rows));
  EXPECT_TRUE(rows.isEmpty());
  EXPECT_TRUE(FW_LoadExecutive(rows));
  ASSERT_EQ(rows.size(), 16);
  EXPECT_TRUE(rows.first().startsWith(QStringLiteral("0x800000:")));
  EXPECT_TRUE(rows.last().startsWith(QStringLiteral("0x800F00:")));
}

TEST(UpdateRows, ShortGeometryReplyReadsMissingFieldsAsZero) {
  QByteArray reply;
  BYT_AppendLE(reply, 2, 0x0417);
  BYT_AppendLE(reply, 4, 0x800);
  const TFLUSHY_CAPA capa = FLS_ParseCapa(reply);
  EXPECT_EQ(capa.capa, 0x0417u);
  EXPECT_EQ(capa.bootAdrFirst, 0x800u);
  EXPECT_EQ(capa.bootAdrLast, 0u);
  EXPECT_EQ(capa.execRowLast, 0u);
}

TEST(UpdateRows, EstimateFollowsItsThreeCases) {
  EXPECT_EQ(UPD_Estimate(9173, 563012, 0, false, false), 540u);
  EXPECT_EQ(UPD_Estimate(9750, 563012, 0, false, true), 42u);
  EXPECT_EQ(UPD_Estimate(9173, 563012, 7856, true, false), 1920u);
}
} // namespace
