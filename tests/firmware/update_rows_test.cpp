// The row lists of the boot loader transfer and the in-circuit writer, the
// executive image's rows, and the geometry an update accepts.
#include "firmware/boot_loader_transfer.h"
#include "firmware/executive_path.h"
#include "firmware/flash_service.h"
#include "firmware/update_plan.h"
#include "firmware/update_run.h"
#include "foundation/bytes.h"
#include "foundation/job.h"
#include "foundation/shell.h"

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

std::vector<uint32_t> rowNumbers(const TUpdateRows &rows) {
  std::vector<uint32_t> numbers;
  for (const TUpdateRow &row : rows)
    numbers.push_back(row.row);
  return numbers;
}

TEST(UpdateRows, BootLoaderListSkipsBootAndErasedRowsAndPutsExecutiveRowsLast) {
  // Row 0, a boot loader row (9) and row 20 hold data.
  const QByteArray image = imageWith({{0, 0x11}, {2 * 9 * 256, 0x22}, {2 * 20 * 256 + 5, 0x33}});
  const TUpdateRows exec{{0x8000, QByteArray::fromHex("AABB")}, {0x8002, QByteArray::fromHex("CC")}};
  const TUpdateRows rows = BL_BuildRowList(image, geometry(), exec);
  // Sent from the last up: executive rows rising, then rows 20 and 0.
  EXPECT_EQ(rowNumbers(rows), (std::vector<uint32_t>{0, 20, 0x8002, 0x8000}));
  EXPECT_TRUE(rows[0].packed.startsWith(QByteArray::fromHex("11FFFF")));
  EXPECT_EQ(rows[1].packed.size(), 384);
  EXPECT_EQ(rows[2].packed, QByteArray::fromHex("CC"));
  EXPECT_EQ(UPD_RowText(rows[3]), QStringLiteral("8000:AABB"));
}

// Every row goes whole, erased words where it ends early: a write latch
// left unloaded may program the last row's word.
TEST(UpdateRows, ChipListHasTheResetVectorAndWholeBootRows) {
  // Boot row 8 ends after 5 bytes of data; row 9 is erased.
  TUpdatePlan plan;
  plan.geometry = geometry();
  plan.image = imageWith({{2 * 8 * 256, 0x01}, {2 * 8 * 256 + 4, 0x02}, {2 * 8 * 256 + 5, 0x03}});
  plan.bootRows = {*UPD_CutRow(plan.image, 8, 256, 128)};
  const TUpdateRows rows = FW_ChipRowList(plan, false);
  const QString erased = QStringLiteral("FF").repeated(384 - 6);
  EXPECT_EQ(UPD_RowTexts(rows), QStringList({QStringLiteral("0000:000804000000") + erased,
                                             QStringLiteral("0008:01FFFFFF0203") + erased}));
}

TEST(UpdateRows, ExecutiveImageGivesItsRowsOnlyFromItsBaseAddressAndWithItsApplicationId) {
  TUpdateRows rows;
  // Low address not 0x1000000 (extended linear address 0x0101).
  EXPECT_FALSE(FW_ExecutiveRows({QStringLiteral(":020000040101F8"), QStringLiteral(":0400000011223344A6"),
                                 QStringLiteral(":00000001FF")},
                                128, rows));
  // At the right place but without the application ID 0xDD at 0x800FF0.
  EXPECT_FALSE(FW_ExecutiveRows({QStringLiteral(":020000040100F9"), QStringLiteral(":0400000011223344A6"),
                                 QStringLiteral(":00000001FF")},
                                128, rows));
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(FW_LoadExecutive(PIC_CatalogueEntry(2), rows));
  // The rows that hold data, in executive memory's 16 rows; the last holds
  // the application ID.
  ASSERT_FALSE(rows.empty());
  EXPECT_LE(rows.size(), 16u);
  EXPECT_EQ(rows.front().row, 0x8000u);
  EXPECT_EQ(rows.back().row, 0x800Fu);
}

struct TGeometryCase {
  const char *name;
  void (*change)(TFLUSHY_CAPA &);
  bool accepted;
};
void PrintTo(const TGeometryCase &c, std::ostream *out) { *out << c.name; }

class UpdateGeometry : public ::testing::TestWithParam<TGeometryCase> {};

// The service's record as the simulated instrument reports it, changed by
// one field; a short reply reads the missing fields as 0.
TEST_P(UpdateGeometry, OnlyARecordThatHoldsTogetherIsAccepted) {
  TFLUSHY_CAPA capa = geometry();
  capa.capa = FLS_ServiceCapa;
  GetParam().change(capa);
  TUpdateControl control;
  TUpdateRun run(control, false);
  EXPECT_EQ(UPD_CheckGeometry(capa, PIC_CatalogueEntry(2), true, run), GetParam().accepted);
  EXPECT_EQ(run.code(), GetParam().accepted ? 0 : UPD_E_GEOMETRY);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateGeometry,
    ::testing::Values(
        TGeometryCase{"AsReported", [](TFLUSHY_CAPA &) {}, true},
        TGeometryCase{"ShortReply",
                      [](TFLUSHY_CAPA &c) {
                        QByteArray reply;
                        BYT_AppendLE(reply, 2, 0x0417);
                        BYT_AppendLE(reply, 4, 0x800);
                        c = FLS_ParseCapa(reply);
                      },
                      false},
        TGeometryCase{"NoService", [](TFLUSHY_CAPA &c) { c.capa = 0; }, false},
        TGeometryCase{"ZeroRowSize", [](TFLUSHY_CAPA &c) { c.rowAdr = 0; }, false},
        TGeometryCase{"RowOfAnotherPart", [](TFLUSHY_CAPA &c) { c.rowAdr = 128, c.rowBytes = 192; }, false},
        TGeometryCase{"NoRowsPerPage", [](TFLUSHY_CAPA &c) { c.rowsPerPage = 0; }, false},
        TGeometryCase{"BootRowsBeyondTheRowCount", [](TFLUSHY_CAPA &c) { c.rowCount = 15; }, false},
        TGeometryCase{"BootAddressNotItsRow", [](TFLUSHY_CAPA &c) { c.bootAdrFirst = 0x900; }, false},
        // Erases by page: a boot area that shares a page with the
        // application, or an erase loop that stops short of its last row.
        TGeometryCase{"BootAreaNotPageAligned",
                      [](TFLUSHY_CAPA &c) { c.bootRowFirst = 9, c.bootAdrFirst = 0x900; }, false},
        TGeometryCase{"BootAreaEndsInsideAPage",
                      [](TFLUSHY_CAPA &c) { c.bootRowLast = 14, c.bootAdrLast = 0xEFF; }, false},
        TGeometryCase{"EraseLoopStopsShort", [](TFLUSHY_CAPA &c) { c.bootAdrLast = 0x800; }, false},
        TGeometryCase{"RowsPerPageNotThePartsOwn", [](TFLUSHY_CAPA &c) { c.rowsPerPage = 4; }, false},
        TGeometryCase{"MoreRowsThanThePartHas", [](TFLUSHY_CAPA &c) { c.rowCount = 2000; }, false},
        TGeometryCase{"ExecutiveRowsElsewhere", [](TFLUSHY_CAPA &c) { c.execRowFirst = 0x4000; }, false},
        // The family fixes the part: another part's count, boot area or
        // executive size describes flash this part does not have.
        TGeometryCase{"AnotherPartsRowCount", [](TFLUSHY_CAPA &c) { c.rowCount = 688; }, false},
        TGeometryCase{"BootAreaElsewhere",
                      [](TFLUSHY_CAPA &c) {
                        c.bootRowFirst = 16, c.bootRowLast = 23, c.bootAdrFirst = 0x1000,
                        c.bootAdrLast = 0x17FF;
                      },
                      false},
        TGeometryCase{"ExecutiveRowsCut", [](TFLUSHY_CAPA &c) { c.execRowLast = 0x8007; }, false}),
    [](const ::testing::TestParamInfo<TGeometryCase> &param) { return std::string(param.param.name); });

// Without a flash service the part's own record is the geometry: it holds
// together for every part, and with no part there is none.
TEST(UpdateGeometry, EveryPartsDefaultsHoldTogether) {
  for (int type = 1; type < PIC_CatalogueSize; ++type) {
    TFLUSHY_CAPA capa;
    FLS_Defaults(type, capa);
    TUpdateControl control;
    TUpdateRun run(control, false);
    EXPECT_TRUE(UPD_CheckGeometry(capa, PIC_CatalogueEntry(type), false, run)) << run.text().toStdString();
  }
  TFLUSHY_CAPA none;
  FLS_Defaults(0, none);
  EXPECT_EQ(none.rowAdr | none.rowCount | none.bootAdrLast | none.execRowLast, 0u);
}
} // namespace
