// The chip catalogue: what holds for every part whatever its numbers, and
// identification by device ID.
#include "icsp/chip_catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <span>

namespace {

std::span<const TCHIP_DATA> parts() { return std::span(PIC_ChipCatalogue()).subspan(1); }

uint32_t rowAddresses(const TCHIP_DATA &part) { return 2 * part.instPerRow; }

TEST(ChipCatalogue, EntryZeroIsNoPartAndStandsForEveryUnknownIndex) {
  const TCHIP_DATA &none = PIC_CatalogueEntry(0);
  EXPECT_EQ(none.name, QStringLiteral("NONE"));
  EXPECT_EQ(none.devID, 0u);
  EXPECT_EQ(none.family, PIC_FAMILY_NONE);
  for (const int index : {-1, PIC_CatalogueSize, 99})
    EXPECT_EQ(&PIC_CatalogueEntry(index), &none) << index;
}

TEST(ChipCatalogue, EachPartIsKnownByItsOwnSixteenBitId) {
  std::set<uint32_t> ids;
  std::set<QString> names;
  for (const TCHIP_DATA &part : parts()) {
    SCOPED_TRACE(part.name.toStdString());
    EXPECT_NE(part.devID, 0u);
    EXPECT_EQ(part.devID >> 16, 0u); // compared with a 16-bit ID word
    EXPECT_TRUE(ids.insert(part.devID).second);
    EXPECT_TRUE(names.insert(part.name).second);
    EXPECT_NE(part.family, PIC_FAMILY_NONE);
    EXPECT_FALSE(part.execName.isEmpty());
  }
}

TEST(ChipCatalogue, ProgramMemoryIsWholePagesOfPackedRows) {
  for (const TCHIP_DATA &part : parts()) {
    SCOPED_TRACE(part.name.toStdString());
    ASSERT_GT(part.pagRows, 0u);
    EXPECT_EQ(part.pages * part.pagRows, part.rows);
    // Packed rows hold instructions in pairs.
    EXPECT_GT(part.instPerRow, 0u);
    EXPECT_EQ(part.instPerRow % 2, 0u);
  }
}

// The boot loader area is erased page by page and row 0, the reset
// vector, is written apart from it.
TEST(ChipCatalogue, BootAreaIsWholePagesInsideProgramMemoryAboveTheResetVector) {
  for (const TCHIP_DATA &part : parts()) {
    SCOPED_TRACE(part.name.toStdString());
    ASSERT_GT(part.pagRows, 0u);
    EXPECT_GT(part.bootRowFirst, 0u);
    EXPECT_LE(part.bootRowFirst, part.bootRowLast);
    EXPECT_LT(part.bootRowLast, part.rows);
    EXPECT_EQ(part.bootRowFirst % part.pagRows, 0u);
    EXPECT_EQ((part.bootRowLast + 1) % part.pagRows, 0u);
  }
}

// Plain ICSP erases executive memory page by page before it writes the
// executive's rows there.
TEST(ChipCatalogue, ExecutiveMemoryIsWholePagesBetweenProgramMemoryAndConfiguration) {
  for (const TCHIP_DATA &part : parts()) {
    SCOPED_TRACE(part.name.toStdString());
    ASSERT_GT(part.pagRows, 0u);
    const uint32_t rowAdr = rowAddresses(part);
    EXPECT_GT(part.execRows, 0u);
    EXPECT_EQ(part.execRows % part.pagRows, 0u);
    EXPECT_EQ(part.execAddr % rowAdr, 0u);
    EXPECT_GE(part.execAddr, part.rows * rowAdr);
    EXPECT_LE(part.execAddr + part.execRows * rowAdr, part.confAddr);
  }
}

TEST(ChipCatalogue, ConfigurationRegistersLieAtEvenAddresses) {
  for (const TCHIP_DATA &part : parts()) {
    SCOPED_TRACE(part.name.toStdString());
    EXPECT_EQ(part.confAddr % 2, 0u);
    EXPECT_GT(part.confRegs, 0u);
  }
}

struct TMatchCase {
  const char *name;
  std::vector<uint16_t> attempts; // each attempt offers the parts in order
  int expectedEntry;
};

const TMatchCase matchCases[] = {
    {"first_part", {0x067F}, 1},
    {"second_part", {0x183D}, 2},
    {"unknown_id_stays_none", {0x1234}, 0},
    {"zero_id_stays_none", {0x0000}, 0},
    {"second_attempt_changes_nothing", {0x067F, 0x183D}, 1},
    {"late_match_after_miss", {0x1234, 0x183D}, 2},
};

void PrintTo(const TMatchCase &c, std::ostream *os) { *os << c.name; }

class ChipMatch : public testing::TestWithParam<TMatchCase> {};

TEST_P(ChipMatch, FirstMatchFillsTheCurrentChip) {
  TCHIP_DATA curChip = PIC_CatalogueEntry(0);
  for (const uint16_t id : GetParam().attempts)
    for (const TCHIP_DATA &part : parts())
      PIC_MatchChip(curChip, id, part);
  const TCHIP_DATA &expected = PIC_CatalogueEntry(GetParam().expectedEntry);
  EXPECT_EQ(curChip.name, expected.name);
  EXPECT_EQ(curChip.devID, expected.devID);
  EXPECT_EQ(curChip.family, expected.family);
  EXPECT_EQ(curChip.rows, expected.rows);
}

INSTANTIATE_TEST_SUITE_P(Ids, ChipMatch, testing::ValuesIn(matchCases),
                         [](const testing::TestParamInfo<TMatchCase> &p) {
                           return std::string(p.param.name);
                         });

} // namespace
