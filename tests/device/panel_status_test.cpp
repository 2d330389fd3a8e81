// Reading the front-panel status reply, whole and cut short.
#include "panel_replies.h"

#include <gtest/gtest.h>

namespace {
TEST(PanelStatus, ReadsEveryField) {
  TStatusFields fields;
  fields.sysLed = 0x07;
  fields.outlineBits = 0x11;
  fields.alertBits = 0x22;
  fields.keyStates = QByteArray::fromHex("1021304080C8");
  fields.operatingSeconds = 0x01020304;
  const std::optional<TPanelStatus> status = PANEL_ReadStatus(PANEL_TestStatusReply(fields));
  ASSERT_TRUE(status);
  EXPECT_EQ(status->sysLed, 0x07);
  EXPECT_EQ(status->outlineBits, 0x11);
  EXPECT_EQ(status->alertBits, 0x22);
  EXPECT_EQ(status->keyStates, (std::array<uint8_t, 6>{0x10, 0x21, 0x30, 0x40, 0x80, 0xC8}));
  EXPECT_EQ(status->operatingSeconds, 0x01020304u);
}

TEST(PanelStatus, AnyOtherFirstWordRefusesTheReply) {
  TStatusFields fields;
  for (const uint32_t magic : {0u, 0x19670007u, 0x06006719u}) {
    fields.magic = magic;
    EXPECT_FALSE(PANEL_ReadStatus(PANEL_TestStatusReply(fields))) << magic;
  }
  EXPECT_FALSE(PANEL_ReadStatus({}));
  EXPECT_FALSE(PANEL_ReadStatus(QByteArray::fromHex("060067")));
}

TEST(PanelStatus, MissingKeyStatesCountAsNotPressed) {
  TStatusFields fields;
  fields.keyStates = QByteArray::fromHex("1121");
  fields.operatingSeconds = 7200;
  const std::optional<TPanelStatus> status = PANEL_ReadStatus(PANEL_TestStatusReply(fields));
  ASSERT_TRUE(status);
  EXPECT_EQ(status->keyStates, (std::array<uint8_t, 6>{0x11, 0x21, 0, 0, 0, 0}));
  EXPECT_EQ(status->operatingSeconds, 7200u);
}

TEST(PanelStatus, ReplyCutShortKeepsWhatItHolds) {
  // Cut inside the counters: no operating time rather than a wrong one.
  TStatusFields fields;
  fields.sysLed = 2;
  fields.keyStates = QByteArray::fromHex("101010101010");
  const QByteArray whole = PANEL_TestStatusReply(fields);
  for (const qsizetype cut : {qsizetype(4), qsizetype(11), qsizetype(16), qsizetype(20), whole.size() - 1}) {
    const std::optional<TPanelStatus> status = PANEL_ReadStatus(whole.left(cut));
    ASSERT_TRUE(status) << cut;
    EXPECT_EQ(status->sysLed, cut > 10 ? 2 : 0) << cut;
    EXPECT_EQ(status->keyStates[5], cut >= 23 ? 0x10 : 0) << cut;
    EXPECT_FALSE(status->operatingSeconds) << cut;
  }
}
} // namespace
