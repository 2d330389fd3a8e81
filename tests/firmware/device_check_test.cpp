// How the instrument's firmware compares with the selected one: the update
// button's word and colour and the version label's look.
#include "firmware/device_check.h"

#include <gtest/gtest.h>

namespace {
const QColor red{255, 0, 0};
const QColor aqua{0, 255, 255};
const QColor lime{0, 255, 0};
const QColor yellow{255, 255, 0};
const QColor green{0, 178, 0};
const QColor face; // the button face

struct TCompareCase {
  const char *name;
  const char *fwVersion;
  const char *fwSid;
  const char *deviceVersion;
  const char *deviceSid;
  const char *word;
  QColor updateColour;
  QColor versionColour;
  bool bold;
};
void PrintTo(const TCompareCase &c, std::ostream *out) { *out << c.name; }

class DeviceCheckCompare : public ::testing::TestWithParam<TCompareCase> {};

TEST_P(DeviceCheckCompare, ChoosesModeAndLook) {
  const TCompareCase &c = GetParam();
  TDEVICE_INFO info;
  info.vers = QString::fromLatin1(c.deviceVersion);
  info.sid = QString::fromLatin1(c.deviceSid);
  const QString fwVersion = QString::fromLatin1(c.fwVersion);
  const QString fwSid = QString::fromLatin1(c.fwSid);
  const TFW_UPDATE_MODE mode = FW_UpdateMode(fwVersion, fwSid, info);
  EXPECT_EQ(mode.word, QString::fromLatin1(c.word));
  EXPECT_EQ(mode.colour, c.updateColour);
  const TFW_VERSION_LOOK look = FW_VersionLook(fwVersion, fwSid, info);
  EXPECT_EQ(look.colour, c.versionColour);
  EXPECT_EQ(look.bold, c.bold);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, DeviceCheckCompare,
    ::testing::Values(
        TCompareCase{"Newer", "G01.06", "A", "G01.05", "B", "UPGRADE", lime, aqua, false},
        TCompareCase{"Older", "G01.04", "A", "G01.05", "B", "DOWNGRADE", red, red, false},
        TCompareCase{"OrdinalNotNumeric", "G10.00", "", "G09.99", "", "UPGRADE", lime, aqua, false},
        TCompareCase{"LowerCaseAboveUpperCase", "g01.00", "", "G99.99", "", "UPGRADE", lime, aqua, false},
        TCompareCase{"SameBuild", "G01.05", "S1", "G01.05", "S1", "FLASH", face, green, true},
        TCompareCase{"SameVersionOtherBuild", "G01.05", "S1", "G01.05", "S2", "UPDATE", aqua, yellow, false},
        TCompareCase{"SameVersionNoDeviceSid", "G01.05", "S1", "G01.05", "", "FLASH", face, yellow, false},
        TCompareCase{"SameVersionNoFirmwareSid", "G01.05", "", "G01.05", "S2", "UPDATE", aqua, yellow, false},
        TCompareCase{"BothSidsEmpty", "G01.05", "", "G01.05", "", "FLASH", face, yellow, false}),
    [](const auto &param) { return std::string(param.param.name); });
} // namespace
