// Firmware texts built by hand: an update writes only an image that holds
// everything a working instrument needs, and refuses any other before the
// first erase, with its own code and what is missing.
#include "firmware/firmware_info.h"
#include "update_fixture.h"

#include <algorithm>
#include <functional>

namespace {
// A HEX text as data records at absolute HEX byte addresses, so that a
// case can drop, move or change records and write the text again.
struct THexRecords {
  struct TRecord {
    uint32_t address;
    std::vector<uint8_t> data;
  };
  std::vector<TRecord> records;
  bool endRecord = true;

  static THexRecords parse(const QStringList &lines) {
    THexRecords hex;
    uint32_t upper = 0;
    for (const QString &line : lines) {
      const QByteArray bytes = QByteArray::fromHex(line.mid(1).toLatin1());
      const auto type = uint8_t(bytes[3]);
      const uint32_t offset = uint32_t(uint8_t(bytes[1])) << 8 | uint8_t(bytes[2]);
      const std::vector<uint8_t> data(bytes.begin() + 4, bytes.end() - 1);
      if (type == 0x04)
        upper = uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16;
      else if (type == 0x00)
        hex.records.push_back({upper | offset, data});
    }
    return hex;
  }

  QStringList text() const {
    QStringList lines;
    uint32_t upper = 0xFFFFFFFF;
    for (const TRecord &r : records) {
      if (r.address >> 16 != upper) {
        upper = r.address >> 16;
        lines << QString::fromStdString(TESTFW_Record(0x04, 0, {uint8_t(upper >> 8), uint8_t(upper)}));
      }
      lines << QString::fromStdString(TESTFW_Record(0x00, uint16_t(r.address), r.data));
    }
    if (endRecord)
      lines << QString::fromStdString(TESTFW_Record(0x01, 0, {}));
    return lines;
  }

  void drop(uint32_t from, uint32_t to) {
    std::erase_if(records, [=](const TRecord &r) { return r.address >= from && r.address < to; });
  }
};

// HEX byte addresses of the generator's image: row r at 2 x 256 x r.
constexpr uint32_t rowBytes = 2 * 256;
constexpr uint32_t bootFirst = 8 * rowBytes, bootEnd = 16 * rowBytes;

struct TImageCase {
  const char *name;
  std::function<QStringList(THexRecords)> build;
  int32_t code; // 0: written
  const char *message;
};
void PrintTo(const TImageCase &c, std::ostream *out) { *out << c.name; }

QStringList cutShort(THexRecords hex, int percent) {
  QStringList lines = hex.text();
  return lines.mid(0, lines.size() * percent / 100);
}

const TImageCase imageCases[] = {
    {"AsGenerated", [](THexRecords hex) { return hex.text(); }, 0, ""},
    {"ApplicationBeforeBootArea",
     [](THexRecords hex) {
       std::stable_partition(hex.records.begin(), hex.records.end(),
                             [](const auto &r) { return r.address >= bootEnd; });
       return hex.text();
     },
     0, ""},
    {"RecordsInReverse",
     [](THexRecords hex) {
       std::reverse(hex.records.begin(), hex.records.end());
       return hex.text();
     },
     0, ""},
    {"CutShortAt30Percent", [](THexRecords hex) { return cutShort(hex, 30); }, UPD_E_IMAGE_INCOMPLETE,
     "IMAGE INCOMPLETE: the firmware text has no end-of-file record"},
    {"CutShortAt90Percent", [](THexRecords hex) { return cutShort(hex, 90); }, UPD_E_IMAGE_INCOMPLETE,
     "IMAGE INCOMPLETE: the firmware text has no end-of-file record"},
    {"WholeButNoEndRecord",
     [](THexRecords hex) {
       hex.endRecord = false;
       return hex.text();
     },
     UPD_E_IMAGE_INCOMPLETE, "IMAGE INCOMPLETE"},
    {"ApplicationOnly",
     [](THexRecords hex) {
       hex.drop(bootFirst, bootEnd);
       return hex.text();
     },
     UPD_E_NO_BOOT_AREA, "IMAGE WITHOUT BOOT AREA: rows 0x0008-0x000F hold no data"},
    {"BootAreaWithAHole",
     [](THexRecords hex) {
       hex.drop(bootFirst + 2 * rowBytes, bootFirst + 3 * rowBytes);
       return hex.text();
     },
     UPD_E_NO_BOOT_AREA, "BOOT AREA INCOMPLETE: row 0x000A of 0x0008-0x000F holds no data"},
    {"NoResetVectorRow",
     [](THexRecords hex) {
       hex.drop(0, rowBytes);
       return hex.text();
     },
     UPD_E_NO_RESET_VECTOR, "IMAGE WITHOUT RESET VECTOR: no data at 0x000000"},
    {"ResetVectorPastTheBootArea",
     [](THexRecords hex) {
       hex.records.front().data[1] = 0x20; // GOTO 0x002000, the application
       return hex.text();
     },
     UPD_E_NO_RESET_VECTOR, "RESET VECTOR DOES NOT JUMP INTO THE BOOT AREA 0x000800-0x000FFF: 0x042000"},
};

class UpdateImages : public TUpdateFixture,
                     public ::testing::WithParamInterface<std::tuple<TImageCase, bool>> {};

TEST_P(UpdateImages, WrittenWholeOrRefusedBeforeAnyErase) {
  const auto &[c, live] = GetParam();
  setFlash("Experimental", live ? "1" : "0");
  select(c.build(THexRecords::parse(FW_TestImage("G01.05"))));
  const uint32_t bootWord = chip.memory().read(0x800);
  // hex --info says beforehand what the run will say.
  TFIRMWARE_INFO info = FW_DescribeFirmware(image);
  FW_AskTheUpdate(image, info);

  const TUPD_RESULT result = update();

  EXPECT_EQ(result.code, c.code) << result.message.toStdString();
  EXPECT_EQ(info.updateCode, result.code);
  EXPECT_EQ(info.updateMessage, result.message);
  if (c.code == 0) {
    EXPECT_EQ(differenceFromImage(), "");
    EXPECT_EQ(adapter->instrument().identity().vers, QStringLiteral("G01.05"));
    return;
  }
  EXPECT_TRUE(result.message.startsWith(QString::fromLatin1(c.message))) << result.message.toStdString();
  EXPECT_EQ(lastSound(), SND_UpdateFailure);
  // Nothing erased, nothing written, no restart: the old firmware runs.
  EXPECT_EQ(shell.lines.filter(QStringLiteral("MODE=<")), QStringList());
  EXPECT_EQ(runtime.rowsWritten(), 0);
  EXPECT_EQ(runtime.bootStarts(), 0);
  EXPECT_EQ(chip.memory().read(0x800), bootWord);
  EXPECT_EQ(runtime.state(), SimFlashRuntime::State::Application);
  EXPECT_EQ(adapter->instrument().identity().vers, QStringLiteral("G01.04"));
}

INSTANTIATE_TEST_SUITE_P(Images, UpdateImages,
                         ::testing::Combine(::testing::ValuesIn(imageCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<TImageCase, bool>> &param) {
                           return std::string(std::get<0>(param.param).name) +
                                  (std::get<1>(param.param) ? "_Live" : "_InCircuit");
                         });
} // namespace
