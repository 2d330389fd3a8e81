// The chip catalogue: the fields the programmer reads, the layout texts and
// identification by device ID.
#include "icsp/chip_catalogue.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct TIdentityRow {
  int index;
  const char *name;
  uint32_t devID;
  const char *execName;
  uint32_t confAddr;
  uint32_t confRegs;
  uint32_t rowInst;
  uint32_t instPerRow;
};

const TIdentityRow identities[] = {
    {0, "NONE", 0, "", 0, 0, 0, 0},
    {1, "PIC24HJ128GP504", 0x067F, "RIPE_01B_000033", 0xF80000, 12, 64, 64},
    {2, "PIC24EP512GP806", 0x183D, "RIPE_10_000031", 0xF80004, 8, 128, 128},
};

TEST(ChipCatalogue, EntriesCarryTheFieldsTheProgrammerReads) {
  for (const TIdentityRow &row : identities) {
    SCOPED_TRACE(row.name);
    const TCHIP_DATA &chip = PIC_CatalogueEntry(row.index);
    EXPECT_EQ(chip.index, row.index);
    EXPECT_EQ(chip.name, QLatin1String(row.name));
    EXPECT_EQ(chip.devID, row.devID);
    EXPECT_EQ(chip.execName, QLatin1String(row.execName));
    EXPECT_EQ(chip.confAddr, row.confAddr);
    EXPECT_EQ(chip.confRegs, row.confRegs);
    EXPECT_EQ(chip.rowInst, row.rowInst);
    EXPECT_EQ(chip.instPerRow, row.instPerRow);
  }
}

TEST(ChipCatalogue, UnknownIndexGivesTheEmptyEntry) {
  for (const int index : {-1, 3, 99})
    EXPECT_EQ(PIC_CatalogueEntry(index).name, QStringLiteral("NONE"));
}

// One descriptor per register: three two-digit hex values, a name, then
// fields that cover at most the eight bits of the register.
TEST(ChipCatalogue, ConfigurationDescriptorsAreWellFormed) {
  for (const int index : {1, 2}) {
    const TCHIP_DATA &chip = PIC_CatalogueEntry(index);
    const QStringList descriptors = chip.confLayout.split(QChar(0x00A6));
    ASSERT_EQ(descriptors.size(), static_cast<qsizetype>(chip.confRegs)) << chip.name.toStdString();
    for (const QString &descriptor : descriptors) {
      SCOPED_TRACE(descriptor.toStdString());
      const QStringList parts = descriptor.split(QLatin1Char(','));
      ASSERT_GE(parts.size(), 5);
      for (int i = 0; i < 3; ++i) {
        bool ok = false;
        EXPECT_EQ(parts[i].size(), 2);
        parts[i].toUInt(&ok, 16);
        EXPECT_TRUE(ok);
      }
      EXPECT_TRUE(parts[3].startsWith(QLatin1Char('F')));
      int bits = 0;
      for (const QString &field : parts.mid(4)) {
        const int width = field.startsWith(QLatin1Char('-')) ? field.mid(1).toInt()
                                                             : field.section(QLatin1Char(':'), 0, 0).toInt();
        EXPECT_GT(width, 0);
        bits += width;
      }
      EXPECT_LE(bits, 8);
    }
  }
  EXPECT_TRUE(PIC_CatalogueEntry(1)
                  .confLayout.split(QChar(0x00A6))
                  .contains(QStringLiteral("87,87,00,FOSCSEL,1:IESO,-1,-1,-2,3:FNOSC")));
}

TEST(ChipCatalogue, PinTableHasFixedColumnsAndThePackagePins) {
  const QStringList lines = PIC_CatalogueEntry(1).ioaLayout.split(QLatin1Char('\r'));
  ASSERT_EQ(lines.size(), 45);
  EXPECT_EQ(lines[0],
            QStringLiteral("PIN  ,SYSTEM  ,PROG  ,RPxx ,RXxx ,Anxx ,CNxx ,I2C   ,JTAG ,COMP  ,MISC "));
  const int widths[] = {5, 8, 6, 5, 5, 5, 5, 6, 5, 6, 5};
  for (int pin = 1; pin <= 44; ++pin) {
    const QStringList columns = lines[pin].split(QLatin1Char(','));
    ASSERT_EQ(columns.size(), 11) << lines[pin].toStdString();
    for (int c = 0; c < 11; ++c)
      EXPECT_EQ(columns[c].size(), widths[c]) << lines[pin].toStdString();
    EXPECT_EQ(columns[0].trimmed(), QStringLiteral("%1").arg(pin, 3, 10, QLatin1Char('0')));
  }
  const auto column = [&](int pin, int c) { return lines[pin].split(QLatin1Char(','))[c].trimmed(); };
  EXPECT_EQ(column(8, 2), QStringLiteral("PGED2"));
  EXPECT_EQ(column(9, 2), QStringLiteral("PGEC2"));
  EXPECT_EQ(column(18, 1), QStringLiteral("/MCLR"));
  EXPECT_EQ(column(21, 2), QStringLiteral("PGED1"));
  EXPECT_EQ(column(22, 2), QStringLiteral("PGEC1"));
  EXPECT_EQ(column(41, 2), QStringLiteral("PGED3"));
  EXPECT_EQ(column(42, 2), QStringLiteral("PGEC3"));

  const TCHIP_DATA &second = PIC_CatalogueEntry(2);
  EXPECT_TRUE(second.ioaLayout.isEmpty() && second.ppsIn.isEmpty() && second.ppsOut.isEmpty());
}

struct TMatchCase {
  const char *name;
  std::vector<uint16_t> attempts; // each attempt offers entries 1 and 2 in order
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
    for (const int index : {1, 2})
      PIC_MatchChip(curChip, id, PIC_CatalogueEntry(index));
  const TCHIP_DATA &expected = PIC_CatalogueEntry(GetParam().expectedEntry);
  EXPECT_EQ(curChip.index, expected.index);
  EXPECT_EQ(curChip.name, expected.name);
  EXPECT_EQ(curChip.devID, expected.devID);
  EXPECT_EQ(curChip.confLayout, expected.confLayout);
}

INSTANTIATE_TEST_SUITE_P(Ids, ChipMatch, testing::ValuesIn(matchCases),
                         [](const testing::TestParamInfo<TMatchCase> &p) {
                           return std::string(p.param.name);
                         });

} // namespace
