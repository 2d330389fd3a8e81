// The adapter dies or hangs in the middle of an identification or a row
// write: the operation ends with the adapter error, sends nothing more and
// logs a few lines, not one per pin change.
#include "foundation/log.h"
#include "icsp/pic_operations.h"
#include "icsp_fixture.h"
#include "pic24/pic24_target.h"

#include <QTemporaryDir>

namespace {

class TCountingTarget : public SimPinTarget {
public:
  explicit TCountingTarget(SimPinTarget &inner) : chip(inner) {}
  void drive(uint8_t outputs, uint8_t levels) override {
    ++writes;
    chip.drive(outputs, levels);
  }
  uint8_t sense() const override { return chip.sense(); }
  uint8_t drivenByTarget() const override { return chip.drivenByTarget(); }
  long writes = 0;

private:
  SimPinTarget &chip;
};

struct TFaultRow {
  const char *label;
  bool rowWrite; // else identification
  double at;     // share of the clean run's pin writes before the fault
  bool freeze;
};
void PrintTo(const TFaultRow &c, std::ostream *out) { *out << c.label; }

class TIcspAdapterFaultTest : public TIcspFixture, public ::testing::WithParamInterface<TFaultRow> {
protected:
  void SetUp() override {
    TIcspFixture::SetUp();
    LOG_SetFileName(logDir.filePath(QStringLiteral("protocol.log")));
    chip.executive().install();
  }
  void TearDown() override {
    LOG_Reset();
    TIcspFixture::TearDown();
  }
  bool run() {
    if (!GetParam().rowWrite)
      return PIC_Identify().partName.startsWith(QLatin1String("PIC24EP"));
    return PIC_WriteRowE(0x000400, QByteArray(384, '\x5A'));
  }
  int logLines() {
    QFile file(LOG_FileName());
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count(QByteArray("\r\0\n\0", 4))) : 0;
  }

  QTemporaryDir logDir;
  Pic24Target chip{PIC24_EP512GP806()};
  TCountingTarget counter{chip};
};

TEST_P(TIcspAdapterFaultTest, EndsWithTheAdapterError) {
  connect(&counter);
  if (GetParam().rowWrite)
    PIC_Identify();
  const long before = counter.writes;
  ASSERT_TRUE(run()) << PIC_ErrorText().toStdString();
  const long clean = counter.writes - before;

  PIC_ClearError();
  const int linesBefore = logLines();
  adapter->failAfterPinWrites(int(double(clean) * GetParam().at), GetParam().freeze);
  EXPECT_FALSE(run());
  EXPECT_EQ(PIC().err.cod, PIC_AdapterFailed) << PIC_ErrorText().toStdString();
  EXPECT_LE(logLines() - linesBefore, 3);
  EXPECT_EQ(chip.diag().errorCount(), 0) << chip.diag().firstError();
}

const TFaultRow faultRows[] = {
    {"IdentifyFirstWrite", false, 0.0, false}, {"IdentifyMidway", false, 0.5, false},
    {"IdentifyLastWrites", false, 0.99, true}, {"RowFirstWrite", true, 0.0, true},
    {"RowLatches", true, 0.3, false},          {"RowPolling", true, 0.995, true},
};
INSTANTIATE_TEST_SUITE_P(Points, TIcspAdapterFaultTest, ::testing::ValuesIn(faultRows),
                         [](const auto &row) { return std::string(row.param.label); });

} // namespace
