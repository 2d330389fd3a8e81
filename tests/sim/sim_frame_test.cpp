// The simulator must find a good request behind garbage and ignore broken
// ones, or the tool's tests would blame the tool for the simulator.
#include "sim_frame.h"

#include <gtest/gtest.h>

namespace {
TEST(SimFrameReader, FindsRequestsBehindGarbageAndAcrossChunks) {
  const QByteArray linkCheck = QByteArray::fromHex("F5072E0000DEF8");
  QByteArray corrupt = linkCheck;
  corrupt[5] = char(0xDF);
  SimFrameReader reader;
  EXPECT_TRUE(reader.feed(QByteArray::fromHex("0011") + corrupt + linkCheck.left(4)).empty());
  const std::vector<SimRequest> requests =
      reader.feed(linkCheck.mid(4) + SIM_BuildRequest(0x1E, 0x0106, "\x4F\x04"));
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].raw, linkCheck);
  EXPECT_EQ(requests[1].raw, QByteArray::fromHex("F5091E06014F0492F8"));
  EXPECT_EQ(requests[1].argument, 0x0106);
  EXPECT_EQ(requests[1].body, QByteArray("\x4F\x04"));
  EXPECT_EQ(reader.rejected(), 1);
}
} // namespace
