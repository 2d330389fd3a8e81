// The identity record as the instrument sends it, read back field by field.
#include "device/link_identity.h"
#include "sim_identity.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {
TEST(LinkIdentity, ReadsEveryFieldInOrder) {
  SimIdentity sent;
  sent.eBits = 0x11223344;
  sent.eCod = 0x5566;
  sent.upTime = 0x778899AA;
  sent.features = 0x0102;
  sent.vers = QStringLiteral("G01.05");
  sent.featCOD = QStringLiteral("\u00C4X"); // 8-bit text in the ANSI code page
  sent.sid = QStringLiteral("0105CA9748000000000040E626CE");
  const TDEVICE_INFO info = DEV_ParseIdentity(SIM_EncodeIdentity(sent));
  EXPECT_EQ(info.eBits, sent.eBits);
  EXPECT_EQ(info.eCod, sent.eCod);
  EXPECT_EQ(info.upTime, sent.upTime);
  EXPECT_EQ(info.opTime, sent.opTime);
  EXPECT_EQ(info.features, sent.features);
  EXPECT_EQ(info.serial, sent.serial);
  EXPECT_EQ(info.vers, sent.vers);
  EXPECT_EQ(info.proj, sent.proj);
  EXPECT_EQ(info.hard, sent.hard);
  EXPECT_EQ(info.pcbID, sent.pcbID);
  EXPECT_EQ(info.pcbIdx, sent.pcbIdx);
  EXPECT_EQ(info.prodY, sent.prodY);
  EXPECT_EQ(info.prodM, sent.prodM);
  EXPECT_EQ(info.featCOD, sent.featCOD);
  EXPECT_EQ(info.sid, sent.sid);
  EXPECT_EQ(info.buildID, 0x0105);
  EXPECT_EQ(info.uniqueID, 0xCA974800u);
  EXPECT_EQ(info.stp1, 0u);
  EXPECT_EQ(info.stp2, 0x40E626CEu);
  EXPECT_EQ(DEV_StampToDateTime(info.stamp), QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
}

struct TSidCase {
  const char *sid;
  uint16_t buildID;
  bool hasStamp;
};
void PrintTo(const TSidCase &c, std::ostream *out) { *out << "sid \"" << c.sid << '"'; }

class LinkIdentitySid : public ::testing::TestWithParam<TSidCase> {};

TEST_P(LinkIdentitySid, OnlyTwentyEightCharactersGiveBuildAndStamp) {
  SimIdentity sent;
  sent.sid = QString::fromLatin1(GetParam().sid);
  const TDEVICE_INFO info = DEV_ParseIdentity(SIM_EncodeIdentity(sent));
  EXPECT_EQ(info.buildID, GetParam().buildID);
  EXPECT_EQ(DEV_StampToDateTime(info.stamp).isValid(), GetParam().hasStamp);
  if (GetParam().buildID == 0) {
    EXPECT_EQ(info.uniqueID | info.stp1 | info.stp2, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, LinkIdentitySid,
                         ::testing::Values(TSidCase{"0105CA9748000000000040E626CE", 0x0105, true},
                                           TSidCase{"0105CA9748000000000040E626C", 0, false},
                                           TSidCase{"0105CA9748000000000040E626CEF", 0, false},
                                           TSidCase{"", 0, false},
                                           // Halves that make no date.
                                           TSidCase{"00010000000000000000FFF00000", 1, false}),
                         [](const auto &sid) {
                           const bool dateless = sid.param.buildID != 0 && !sid.param.hasStamp;
                           return std::to_string(std::strlen(sid.param.sid)) + "Characters" +
                                  (dateless ? "WithoutDate" : "");
                         });

TEST(LinkIdentity, ShortReplyLeavesZerosAndEmptyTexts) {
  const TDEVICE_INFO info = DEV_ParseIdentity(QByteArray::fromHex("01020304"));
  EXPECT_EQ(info.eBits, 0x04030201u);
  EXPECT_EQ(info.serial, 0u);
  EXPECT_TRUE(info.vers.isEmpty());
  EXPECT_TRUE(info.sid.isEmpty());
  EXPECT_EQ(DEV_ParseIdentity({}).opTime, 0u);
}
} // namespace
