// The reader must agree byte for byte with srec_cat, an independent HEX tool,
// on files that srec_cat writes itself.
#include "hex_test_support.h"

#include "foundation/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

namespace {

const QString srecCat = QStringLiteral(SREC_CAT_PATH);

struct TBlock {
  uint32_t address;
  int size;
};

struct TAgreementCase {
  const char *name;
  std::vector<TBlock> blocks;
  const char *addressLength; // 3: extended segment records, 4: extended linear records
  const char *blockSize;
  const char *extendedRecord; // the head of the records the case is about
  bool dropEndRecord;
};

const TAgreementCase agreementCases[] = {
    {"linear_above_64k", {{0x0000, 300}, {0x1FFC0, 200}, {0x20FF00, 256}}, "4", "32", ":02000004", false},
    {"linear_top_of_update_window", {{0x1F00000, 64}, {0x20FFF00, 256}}, "4", "16", ":02000004", false},
    {"linear_long_records", {{0x0FF00, 1000}, {0x30000, 77}}, "4", "251", ":02000004", false},
    {"segment_records", {{0x0100, 64}, {0x12345, 500}, {0xF0000, 300}}, "3", "32", ":02000002", false},
    {"no_end_record", {{0x0000, 100}, {0x18000, 100}}, "4", "32", ":02000004", true},
};

bool runSrecCat(const QStringList &args, QString &diagnostics) {
  QProcess process;
  process.start(srecCat, args);
  const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
                  process.exitCode() == 0;
  diagnostics = QString::fromLocal8Bit(process.readAllStandardError());
  return ok;
}

void PrintTo(const TAgreementCase &c, std::ostream *os) { *os << c.name; }

class HexSrecordAgreement : public testing::TestWithParam<TAgreementCase> {};

TEST_P(HexSrecordAgreement, ImageMatchesSrecCatBinary) {
  ASSERT_TRUE(QFileInfo(srecCat).isExecutable()) << "srec_cat (package srecord) is needed for this test";
  const TAgreementCase &c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());

  std::mt19937 random(12345);
  QStringList toHex;
  uint32_t expectedBytes = 0;
  uint32_t lowest = UINT32_MAX;
  for (size_t i = 0; i < c.blocks.size(); ++i) {
    QByteArray data(c.blocks[i].size, '\0');
    for (char &b : data)
      b = static_cast<char>(random() & 0xFF);
    const QString path = dir.filePath(QStringLiteral("block%1.bin").arg(i));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(data) == data.size());
    file.close();
    toHex << path << QStringLiteral("-binary") << QStringLiteral("-offset")
          << QStringLiteral("0x%1").arg(c.blocks[i].address, 0, 16);
    expectedBytes += static_cast<uint32_t>(c.blocks[i].size);
    lowest = std::min(lowest, c.blocks[i].address);
  }
  const QString hexPath = dir.filePath(QStringLiteral("image.hex"));
  const QString binPath = dir.filePath(QStringLiteral("image.bin"));
  QString diagnostics;
  ASSERT_TRUE(runSrecCat(toHex + QStringList{QStringLiteral("-o"), hexPath, QStringLiteral("-intel"),
                                             QStringLiteral("-address-length=%1").arg(c.addressLength),
                                             QStringLiteral("-output_block_size=%1").arg(c.blockSize)},
                         diagnostics))
      << diagnostics.toStdString();
  // srec_cat's own binary: lowest to highest address, 0xFF in the gaps.
  ASSERT_TRUE(
      runSrecCat({QStringLiteral("("), hexPath, QStringLiteral("-intel"), QStringLiteral("-fill"),
                  QStringLiteral("0xFF"), QStringLiteral("-over"), hexPath, QStringLiteral("-intel"),
                  QStringLiteral(")"), QStringLiteral("-offset"), QStringLiteral("-0x%1").arg(lowest, 0, 16),
                  QStringLiteral("-o"), binPath, QStringLiteral("-binary")},
                 diagnostics))
      << diagnostics.toStdString();

  QStringList lines;
  ASSERT_TRUE(TXT_ReadFile(hexPath, lines));
  EXPECT_FALSE(lines.filter(QLatin1String(c.extendedRecord)).isEmpty());
  if (c.dropEndRecord) {
    ASSERT_EQ(lines.takeLast(), endRecord());
  }
  QFile bin(binPath);
  ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
  const QByteArray reference = bin.readAll();

  const THexLoad load = loadHex(lines, {0, 0x2100000, 0, 0x20FFFFF, false});
  ASSERT_EQ(load.result, 0) << hErrorObject().msg.toStdString();
  EXPECT_EQ(load.byt, expectedBytes);
  EXPECT_EQ(load.aLo, lowest);
  ASSERT_EQ(qsizetype{load.aHi} - load.aLo + 1, reference.size());
  EXPECT_TRUE(load.buf.mid(load.aLo, reference.size()) == reference);
}

INSTANTIATE_TEST_SUITE_P(Files, HexSrecordAgreement, testing::ValuesIn(agreementCases), TCaseName());

} // namespace
