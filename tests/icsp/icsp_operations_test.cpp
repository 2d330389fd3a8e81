// ICSP and enhanced ICSP operations end to end: the port object drives an
// in-process adapter whose pins reach the PIC24 model, which executes what
// it receives.
#include "icsp/pic_operations.h"
#include "icsp_fixture.h"
#include "pic24/pic24_target.h"

#include <functional>

namespace {

struct TPartRow {
  const char *label;
  Pic24Part (*make)();
  int family;
  int catalogueIndex;
  const char *partName;
  int icspEntries;
  const char *version;     // from the identification
  const char *execVersion; // from the executive's answer
  int32_t eraseFaultCod;   // bulk erase ending in WRERR: first code and count
  int32_t eraseFaultCnt;
};
void PrintTo(const TPartRow &c, std::ostream *out) { *out << c.label; }

const TPartRow parts[] = {
    {"PIC24E", PIC24_EP512GP806, PIC_FAMILY_E, 2, "PIC24EP512GP806(A4)", 1, "3.1", "V3.1", 406, 3},
    {"PIC24H", PIC24_HJ128GP504, PIC_FAMILY_H, 1, "PIC24HJ128GP504(A5)", 2, "0.0", "V2.6", 306, 2},
};

class TIcspPartTest : public TIcspFixture, public ::testing::WithParamInterface<TPartRow> {
protected:
  void SetUp() override {
    TIcspFixture::SetUp();
    chip = std::make_unique<Pic24Target>(GetParam().make());
  }
  TPicIdentity identify() {
    connect(chip.get());
    return PIC_Identify();
  }
  void expectModelClean() { EXPECT_EQ(chip->diag().errorCount(), 0) << chip->diag().firstError(); }
  uint32_t confAddr() const { return PIC().curChip.confAddr; }
  std::unique_ptr<Pic24Target> chip;
};

TEST_P(TIcspPartTest, IdentifiesThePartAndItsExecutive) {
  for (const bool installed : {false, true}) {
    PIC_Reset();
    if (installed)
      chip->executive().install();
    const TPicIdentity id = identify();
    EXPECT_EQ(PIC().err.cod, 0) << PIC_ErrorText().toStdString();
    EXPECT_EQ(id.partName, QString::fromLatin1(GetParam().partName));
    EXPECT_EQ(PIC().curChip.devID, PIC_CatalogueEntry(GetParam().catalogueIndex).devID);
    EXPECT_EQ(PIC().family, GetParam().family);
    EXPECT_EQ(id.executive, installed);
    EXPECT_TRUE(id.config.isEmpty());
    if (installed) {
      EXPECT_EQ(id.version, QString::fromLatin1(GetParam().version));
    }
    SER().serClose();
  }
  EXPECT_EQ(chip->icspEntries(), 2 * GetParam().icspEntries);
  expectModelClean();
}

TEST_P(TIcspPartTest, BulkEraseClearsFlashAndConfiguration) {
  chip->memory().poke(0x000000, 0x040200);
  chip->memory().poke(0x001234 & ~1u, 0x123456);
  chip->memory().poke(chip->part().configAddr, 0x00);
  identify();
  EXPECT_TRUE(PIC_BulkErase());
  EXPECT_EQ(PIC().err.cod, 0) << PIC_ErrorText().toStdString();
  EXPECT_EQ(chip->memory().read(0x000000), 0xFFFFFFu);
  EXPECT_EQ(chip->memory().read(0x001234), 0xFFFFFFu);
  EXPECT_EQ(chip->memory().config(0), 0xFF);
  expectModelClean();
}

TEST_P(TIcspPartTest, BulkEraseWriteErrorIsCountedUpToError202) {
  chip->memory().poke(0x000000, 0x040200);
  identify();
  chip->faults().writeError = true;
  EXPECT_FALSE(PIC_BulkErase());
  EXPECT_EQ(PIC().err.cod, GetParam().eraseFaultCod);
  EXPECT_EQ(PIC().err.cnt, GetParam().eraseFaultCnt);
  EXPECT_EQ(chip->memory().read(0x000000), 0x040200u);
}

TEST_P(TIcspPartTest, ConfigurationWritesLandInTheRegisters) {
  identify();
  const int regs = int(PIC().curChip.confRegs);
  QByteArray values;
  for (int i = 0; i < regs; ++i)
    values += char(0x10 + i);
  EXPECT_TRUE(PIC_WriteConfig(confAddr(), values));
  for (int i = 0; i < regs; ++i)
    EXPECT_EQ(chip->memory().config(uint32_t(i)), 0x10 + i) << "register " << i;
  expectModelClean();
}

TEST_P(TIcspPartTest, ConfigurationBytesBeyondTheLastRegisterAreReported) {
  identify();
  const uint32_t last = confAddr() + 2 * (PIC().curChip.confRegs - 1);
  EXPECT_FALSE(PIC_WriteConfig(last, QByteArray::fromHex("A1B2C3")));
  EXPECT_EQ(PIC_ErrorText(), QStringLiteral("ERROR(302)-[CONFIG WRITE EXTRA IGNORED <B2C3>]"));
  EXPECT_EQ(chip->memory().config(PIC().curChip.confRegs - 1), 0xA1);
  EXPECT_EQ(chip->memory().config(PIC().curChip.confRegs - 2), 0xFF);
  expectModelClean();
}

TEST_P(TIcspPartTest, ConfigurationWriteOutsideTheRangeSendsNothingAndFails) {
  identify();
  const int sixes = chip->sixCount();
  for (const uint32_t address : {confAddr() + 1, confAddr() - 2, confAddr() + 2 * PIC().curChip.confRegs}) {
    PIC_ClearError();
    EXPECT_FALSE(PIC_WriteConfig(address, QByteArray::fromHex("00"))) << std::hex << address;
    EXPECT_EQ(PIC_ErrorText(),
              QStringLiteral("ERROR(303)-[CONFIG ADDRESS OUTSIDE 0x%1]").arg(PIC_Hex(address, 6)));
  }
  EXPECT_EQ(chip->sixCount(), sixes);
}

TEST_P(TIcspPartTest, ConfigurationWriteThatNeverFinishesTimesOut) {
  identify();
  chip->faults().writeHangs = true;
  EXPECT_FALSE(PIC_WriteConfig(confAddr(), QByteArray::fromHex("0102")));
  EXPECT_EQ(PIC().err.cod, 301);
  const QString expected =
      GetParam().family == PIC_FAMILY_E
          ? QStringLiteral("CONFIG WRITE FAILED 0x") + PIC_Hex(confAddr(), 6) + QStringLiteral(":0x01")
          : QStringLiteral("TIMEOUT ");
  EXPECT_TRUE(PIC().err.msg.startsWith(expected)) << PIC().err.msg.toStdString();
  EXPECT_EQ(PIC().err.cnt, 1) << "a configuration write stops at its first error";
}

TEST_P(TIcspPartTest, ExecutiveErasesAndProgramsRowsAndConfiguration) {
  chip->executive().install();
  chip->memory().poke(0x000000, 0x000000);
  identify();
  PIC_EnterEicsp();
  EXPECT_EQ(PIC_ExecVersion(), QString::fromLatin1(GetParam().execVersion));
  EXPECT_TRUE(PIC_ExecBulkErase());
  EXPECT_EQ(chip->memory().read(0), 0xFFFFFFu);

  const uint32_t rowInst = PIC().curChip.instPerRow;
  const uint32_t address = 3 * 2 * rowInst;
  QByteArray image;
  for (uint32_t i = 0; i < rowInst; ++i) {
    const uint32_t word = 0x100000 * (i % 15) + 0x0100 * i + 7;
    image += char(word), image += char(word >> 8), image += char(word >> 16), image += char(0);
  }
  const TImageRow row = PIC_ReadImageRow(image, 0, int(rowInst));
  EXPECT_TRUE(PIC_ExecProgRow(address, row.packed));
  for (uint32_t i = 0; i < rowInst; ++i)
    ASSERT_EQ(chip->memory().read(address + 2 * i), 0x100000 * (i % 15) + 0x0100 * i + 7)
        << "instruction " << i;

  EXPECT_TRUE(PIC_ExecProgConfig(confAddr() + 2, 0x5A));
  EXPECT_EQ(chip->memory().config(1), 0x5A);
  EXPECT_EQ(PIC().err.cod, 0) << PIC_ErrorText().toStdString();
  EXPECT_EQ(chip->execCommands(), 4);
  expectModelClean();
}

// An executive that never finishes keeps PGD high: the command fails
// without its answer being clocked, and nothing more is sent to it until
// the part is entered again.
TEST_P(TIcspPartTest, AnExecutiveThatNeverFinishesIsNotClockedUntilTheNextEntry) {
  chip->executive().install();
  identify();
  PIC_EnterEicsp();
  chip->faults().writeHangs = true;
  EXPECT_FALSE(PIC_ExecProgRow(0, QByteArray(12, '\0')));
  EXPECT_EQ(PIC().err.cod, PIC_ExecNoAnswer);
  EXPECT_EQ(PIC().err.cnt, 1);
  PIC_ClearError();
  chip->faults().writeHangs = false;
  EXPECT_FALSE(PIC_ExecProgConfig(confAddr(), 0x00));
  EXPECT_EQ(PIC().err.cod, PIC_ExecNoAnswer);
  EXPECT_TRUE(PIC().err.msg.contains(QLatin1String("NOT SENT"))) << PIC().err.msg.toStdString();
  EXPECT_EQ(chip->diag().errorCount(), 0) << chip->diag().firstError();
  PIC_ClearError();
  PIC_EnterEicsp();
  EXPECT_TRUE(PIC_ExecProgConfig(confAddr(), 0x00)) << PIC_ErrorText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Parts, TIcspPartTest, ::testing::ValuesIn(parts),
                         [](const auto &row) { return std::string(row.param.label); });

// Row programming by plain ICSP is the PIC24E path.
class TIcspRowTest : public TIcspFixture {
protected:
  void SetUp() override {
    TIcspFixture::SetUp();
    connect(&chip);
    PIC_Identify();
    ASSERT_EQ(PIC().err.cod, 0);
  }
  Pic24Target chip{PIC24_EP512GP806()};
};

TEST_F(TIcspRowTest, FullAndShortRowsReadBackFromFlash) {
  // Data in instructions first to end - 1, erased around it.
  struct Row {
    uint32_t address;
    int first;
    int end;
  };
  for (const Row r : {Row{0x000400, 0, 128}, Row{0x000800, 0, 4}, Row{0x800000, 0, 128},
                      Row{0x800F00, 110, 128}, Row{0x000C00, 9, 12}}) {
    QByteArray image;
    for (int i = 0; i < r.end; ++i) {
      const uint32_t word = i < r.first ? 0xFFFFFF : uint32_t(0xA50000 + (i << 8) + (r.address >> 8));
      image += char(word), image += char(word >> 8), image += char(word >> 16), image += char(0);
    }
    EXPECT_TRUE(PIC_WriteRowE(r.address, PIC_ReadImageRow(image, 0, r.end).packed));
    for (int i = 0; i < 128; ++i) {
      const uint32_t expected =
          i >= r.first && i < r.end ? uint32_t(0xA50000 + (i << 8) + (r.address >> 8)) : 0xFFFFFF;
      ASSERT_EQ(chip.memory().read(r.address + 2 * uint32_t(i)), expected)
          << std::hex << r.address << " " << i;
    }
  }
  EXPECT_EQ(PIC().err.cod, 0) << PIC_ErrorText().toStdString();
  EXPECT_EQ(chip.diag().errorCount(), 0) << chip.diag().firstError();
}

TEST_F(TIcspRowTest, CodeReadsByTableAndThroughTheExecutiveGiveWhatThePartHolds) {
  struct Read {
    uint32_t address;
    int count;
  };
  const Read reads[] = {{0x000400, 128}, {0x000806, 3}, {0x800010, 1}, {0xF80004, 8}};
  for (const Read &r : reads)
    for (int i = 0; i < r.count; ++i)
      chip.memory().poke(r.address + 2 * uint32_t(i), 0xC30000 + r.address / 2 + uint32_t(i) * 0x0101);
  const auto expected = [this](const Read &r) {
    std::vector<uint32_t> words;
    for (int i = 0; i < r.count; ++i)
      words.push_back(chip.memory().read(r.address + 2 * uint32_t(i)));
    return words;
  };

  for (const Read &r : reads)
    EXPECT_EQ(PIC_ReadCodeE(r.address, r.count), expected(r)) << "table read at " << std::hex << r.address;
  chip.executive().install();
  PIC_EnterEicsp();
  for (const Read &r : reads)
    EXPECT_EQ(PIC_ExecReadCode(r.address, r.count), expected(r))
        << "executive read at " << std::hex << r.address;

  EXPECT_EQ(PIC().err.cod, 0) << PIC_ErrorText().toStdString();
  EXPECT_EQ(chip.diag().errorCount(), 0) << chip.diag().firstError();
}

// The read straight into VISI and the published sequence through W0-W5
// give the same words, whole rows, odd counts and unaligned starts alike,
// and each costs what the setting promises.
TEST_F(TIcspRowTest, BothReadBackSequencesReadTheSameWords) {
  struct Read {
    uint32_t address;
    int count;
  };
  const Read reads[] = {{0x000400, 128}, {0x000806, 3}, {0x000C02, 5}, {0xF80004, 8}, {0x800FF0, 1}};
  for (const Read &r : reads)
    for (int i = 0; i < r.count; ++i)
      chip.memory().poke(r.address + 2 * uint32_t(i), 0x3C0000 ^ (r.address * 7 + uint32_t(i) * 0x010203));
  for (const Read &r : reads) {
    std::vector<uint32_t> expected;
    for (int i = 0; i < r.count; ++i)
      expected.push_back(chip.memory().read(r.address + 2 * uint32_t(i)));
    const std::vector<uint32_t> visi = PIC_ReadCodeThroughE(TPicReadBack::Visi, r.address, r.count);
    const std::vector<uint32_t> registers = PIC_ReadCodeThroughE(TPicReadBack::Registers, r.address, r.count);
    EXPECT_EQ(visi, expected) << "into VISI at " << std::hex << r.address;
    EXPECT_EQ(registers, expected) << "through W0-W5 at " << std::hex << r.address;
  }
  EXPECT_EQ(PIC().err.cod, 0) << PIC_ErrorText().toStdString();
  EXPECT_EQ(chip.diag().errorCount(), 0) << chip.diag().firstError();

  const auto sixesFor = [this](TPicReadBack readBack) {
    const int before = chip.sixCount();
    PIC_ReadCodeThroughE(readBack, 0x000400, 128);
    return chip.sixCount() - before;
  };
  EXPECT_LT(sixesFor(TPicReadBack::Visi) * 4, sixesFor(TPicReadBack::Registers) * 3);
  PIC().readBack = TPicReadBack::Registers;
  EXPECT_EQ(PIC_ReadCodeE(0x000806, 3), PIC_ReadCodeThroughE(TPicReadBack::Visi, 0x000806, 3));
}

// A table read takes its cycles: VISI clocked out, or another instruction
// run, before they have passed is recorded, and VISI still holds the old
// word.
TEST_F(TIcspRowTest, TableReadBeforeItsCyclesHavePassedIsRecorded) {
  chip.memory().poke(0x000400, 0x123456);
  PIC_ExitResetVector();
  PIC_WriteSfr(0, 0x54, 0);
  PIC_MovLit(6, 0x0400);
  PIC_MovLit(7, 0xF88);
  PIC_MovLit(1, 0xBEEF);
  PIC_Six(0x887C41); // MOV W1, VISI
  PIC_Nop(1);
  PIC_Six(0xBA0B96); // TBLRDL [W6], [W7]
  PIC_Nop(4);
  EXPECT_EQ(PIC_RegOut(), 0xBEEF);
  EXPECT_EQ(chip.diag().firstError(), "REGOUT while the table read 0xBA0B96 needs 1 more cycles");
  PIC_Nop(1);
  EXPECT_EQ(PIC_RegOut(), 0x3456);

  chip.clearDiag();
  PIC_Six(0xBADBB6); // TBLRDH.B [W6++], [W7++]
  PIC_Nop(2);
  PIC_Six(0x887C41);
  ASSERT_TRUE(PIC_Flush());
  EXPECT_EQ(chip.diag().firstError(), "cannot execute 0x887C41 while the table read 0xBADBB6 runs");
}

TEST_F(TIcspRowTest, WriteFaultsReportTheirCodes) {
  struct Row {
    bool writeError;
    bool writeHangs;
    int32_t cod;
    const char *prefix;
  };
  for (const Row r : {Row{true, false, 406, "ICSP WRITE 0x"}, Row{false, true, 401, "TIMEOUT "}}) {
    chip.faults().writeError = r.writeError;
    chip.faults().writeHangs = r.writeHangs;
    PIC_ClearError();
    EXPECT_FALSE(PIC_WriteRowE(0x000400, QByteArray(384, '\0')));
    EXPECT_EQ(PIC().err.cod, r.cod);
    EXPECT_TRUE(PIC().err.msg.startsWith(QLatin1String(r.prefix))) << PIC().err.msg.toStdString();
    if (r.writeHangs) {
      EXPECT_TRUE(PIC().err.msg.endsWith(QLatin1String("[WRITE_PAGE 000400]")))
          << PIC().err.msg.toStdString();
    }
  }
  EXPECT_EQ(chip.memory().read(0x000400), 0xFFFFFFu);
}

TEST_F(TIcspRowTest, InstructionTheModelCannotExecuteIsRecorded) {
  PIC_Six(0x780001); // MOV W1, W0: outside the modelled set
  ASSERT_TRUE(PIC_Flush());
  EXPECT_EQ(chip.diag().errorCount(), 1);
  EXPECT_EQ(chip.diag().firstError(), "cannot execute 0x780001");
}

// An operation the identified family (or no family yet) has no sequence
// for fails with 103 and sends nothing to the part.
TEST_F(TIcspFixture, OperationWithoutSequenceForTheFamilyFailsUnsent) {
  Pic24Target chip(PIC24_HJ128GP504());
  connect(&chip);
  struct Row {
    bool identified;
    std::function<bool()> call;
    const char *error;
  };
  const Row rows[] = {
      {false, [] { return PIC_BulkErase(); }, "ERROR(103)-[NO BULK ERASE FOR FAMILY 0]"},
      {false, [] { return PIC_WriteConfig(0xF80000, "\x01"); }, "ERROR(103)-[NO CONFIG WRITE FOR FAMILY 0]"},
      {true, [] { return PIC_WriteRow(0x000400, QByteArray(192, '\0')); },
       "ERROR(103)-[NO ROW WRITE FOR FAMILY 2]"},
      {true, [] { return PIC_ErasePage(0x000400); }, "ERROR(103)-[NO PAGE ERASE FOR FAMILY 2]"},
      {true, [] { return !PIC_ReadCode(0x000400, 4).empty(); }, "ERROR(103)-[NO CODE READ FOR FAMILY 2]"},
  };
  for (const Row &r : rows) {
    PIC_Reset();
    PIC_Setup(&SER(), CBUS_PIN_RESET, CBUS_PIN_PGC, CBUS_PIN_PGD, CBUS_PIN_LED, 0, 0);
    if (r.identified) {
      PIC_Identify();
      ASSERT_EQ(PIC().family, PIC_FAMILY_H);
    }
    const int sixes = chip.sixCount();
    EXPECT_FALSE(r.call());
    EXPECT_TRUE(PIC_Flush());
    EXPECT_EQ(PIC_ErrorText(), QString::fromLatin1(r.error));
    EXPECT_EQ(chip.sixCount(), sixes) << r.error;
  }
}

struct TUnknownRow {
  const char *label;
  uint16_t devId;
  bool silent;
  const char *name;
  const char *error;
  int family;
};
void PrintTo(const TUnknownRow &c, std::ostream *out) { *out << c.label; }

class TIcspUnknownPartTest : public TIcspFixture, public ::testing::WithParamInterface<TUnknownRow> {};

TEST_P(TIcspUnknownPartTest, EndsInError101) {
  Pic24Part part = PIC24_EP512GP806();
  part.devId = GetParam().devId;
  Pic24Target chip(part);
  chip.faults().silent = GetParam().silent;
  connect(&chip);
  const TPicIdentity id = PIC_Identify();
  EXPECT_EQ(id.partName, QString::fromLatin1(GetParam().name));
  EXPECT_EQ(PIC_ErrorText(), QString::fromLatin1(GetParam().error));
  EXPECT_EQ(PIC().curChip.devID, 0u);
  EXPECT_FALSE(id.executive);
  EXPECT_EQ(PIC().family, GetParam().family);
}

const TUnknownRow unknownParts[] = {
    {"NotInCatalogue", 0x1234, false, "DEVID:0x1234", "ERROR(101)-[NO DEVICE 0x1234/0x3004]", PIC_FAMILY_E},
    {"Silent", 0x183D, true, "DEVID:0x0000", "ERROR(101)-[NO DEVICE 0x0000/0x0000]", PIC_FAMILY_H},
};
INSTANTIATE_TEST_SUITE_P(Parts, TIcspUnknownPartTest, ::testing::ValuesIn(unknownParts),
                         [](const auto &row) { return std::string(row.param.label); });

} // namespace
