// The identity and front-panel status replies as bytes on the wire, written
// out by hand from their record layouts: the simulator must send exactly
// these bytes and the tool must read the fields back from them, so the two
// cannot agree on a shared misreading.
#include "device/link_identity.h"
#include "device/panel_status.h"
#include "device_link_fixture.h"

namespace {
// Start F5, length 0x56 (86 bytes), command 0x16 with bit 5 inverted.
const QByteArray identityFrame = QByteArray::fromHex("F55636"
                                                     "04030201" // eBits
                                                     "0605"     // eCod
                                                     "0A090807" // upTime
                                                     "87D61200" // opTime 1234567 s
                                                     "0C0B"     // features
                                                     "7B3E4900" // serial 4800123
                                                     "07"
                                                     "47312E30352E30" // vers "G1.05.0"
                                                     "08"
                                                     "544D562D3438305A" // proj "TMV-480Z"
                                                     "03"
                                                     "485733" // hard "HW3"
                                                     "00"     // pcbID ""
                                                     "0300"   // pcbIdx 3
                                                     "E507"   // prodY 2021
                                                     "0600"   // prodM 6
                                                     "03"
                                                     "535444" // featCOD "STD"
                                                     "1C"
                                                     "30313035"
                                                     "4341393734383030"
                                                     "3030303030303030"
                                                     "3430453541393530" // sid, 28 characters
                                                     "9F"               // checksum
                                                     "F8");

// Length 0x38 (56 bytes).
const QByteArray statusFrame = QByteArray::fromHex("F53836"
                                                   "06006719" // 0x19670006
                                                   "00000000" // not used
                                                   "0000"     // not used
                                                   "03"       // system LED orange
                                                   "00"
                                                   "0000" // not used
                                                   "00"   // no thick outlines
                                                   "21"   // alert bits T0 and T5
                                                   "06"
                                                   "000000000000" // key states
                                                   "1B"
                                                   "0000000000000000000000000000000000000000000000"
                                                   "87D61200" // counters, then operating time 1234567 s
                                                   "6B"       // checksum
                                                   "F8");

QByteArray bodyOf(const QByteArray &frame) { return frame.mid(3, frame.size() - 5); }

class TLiteralReplyTest : public TDeviceLinkFixture {};

TEST_F(TLiteralReplyTest, IdentityReply) {
  SimIdentity identity;
  identity.eBits = 0x01020304;
  identity.eCod = 0x0506;
  identity.upTime = 0x0708090A;
  identity.opTime = 1234567;
  identity.features = 0x0B0C;
  identity.serial = 4800123;
  identity.vers = QStringLiteral("G1.05.0");
  identity.proj = QStringLiteral("TMV-480Z");
  identity.hard = QStringLiteral("HW3");
  identity.pcbID = QString();
  identity.pcbIdx = 3;
  identity.prodY = 2021;
  identity.prodM = 6;
  identity.featCOD = QStringLiteral("STD");
  identity.sid = QStringLiteral("0105CA9748000000000040E5A950");
  instrument().setIdentity(identity);

  EXPECT_EQ(DEV_Transact(DEV_BuildRequest(0x16, 0x0200, {})).raw.toHex().toUpper(),
            identityFrame.toHex().toUpper());

  const TDEVICE_INFO info = DEV_ParseIdentity(bodyOf(identityFrame));
  EXPECT_EQ(info.eBits, 0x01020304u);
  EXPECT_EQ(info.eCod, 0x0506);
  EXPECT_EQ(info.upTime, 0x0708090Au);
  EXPECT_EQ(info.opTime, 1234567u);
  EXPECT_EQ(info.features, 0x0B0C);
  EXPECT_EQ(info.serial, 4800123u);
  EXPECT_EQ(info.vers, QStringLiteral("G1.05.0"));
  EXPECT_EQ(info.proj, QStringLiteral("TMV-480Z"));
  EXPECT_EQ(info.hard, QStringLiteral("HW3"));
  EXPECT_EQ(info.pcbID, QString());
  EXPECT_EQ(info.pcbIdx, 3);
  EXPECT_EQ(info.prodY, 2021);
  EXPECT_EQ(info.prodM, 6);
  EXPECT_EQ(info.featCOD, QStringLiteral("STD"));
  EXPECT_EQ(info.buildID, 0x0105);
  EXPECT_EQ(info.uniqueID, 0xCA974800u);
  EXPECT_EQ(info.stp1, 0u);
  EXPECT_EQ(info.stp2, 0x40E5A950u);
  // 15 June 2021 at noon.
  EXPECT_EQ(info.stamp, 44362.5);
}

TEST_F(TLiteralReplyTest, FrontPanelStatusReply) {
  SimIdentity identity;
  identity.opTime = 1234567;
  instrument().setIdentity(identity);
  instrument().frontPanel().setSysLed(3);
  instrument().frontPanel().setAlertBits(0x21);

  EXPECT_EQ(
      DEV_Transact(DEV_BuildRequest(0x16, 0x0100, QByteArray::fromHex("80000000"))).raw.toHex().toUpper(),
      statusFrame.toHex().toUpper());

  const std::optional<TPanelStatus> status = PANEL_ReadStatus(bodyOf(statusFrame));
  ASSERT_TRUE(status);
  EXPECT_EQ(status->sysLed, 3);
  EXPECT_EQ(status->outlineBits, 0);
  EXPECT_EQ(status->alertBits, 0x21);
  EXPECT_EQ(status->keyStates, (std::array<uint8_t, KEY_Count>{}));
  EXPECT_EQ(status->operatingSeconds, 1234567u);
}
} // namespace
