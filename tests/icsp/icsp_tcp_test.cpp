// Identification, a row write and table reads over a virtual adapter:
// queued pin writes go as BITBANG requests and the bits read ride on their
// answers; a version 1 server gets writes and reads one by one.
#include "icsp/pic_operations.h"
#include "icsp_fixture.h"
#include "pic24/pic24_target.h"
#include "sim_server.h"

namespace {

class TIcspTcpTest : public TIcspFixture {
protected:
  void SetUp() override {
    TIcspFixture::SetUp();
    tcpAdapter.setPinTarget(&chip);
    ASSERT_TRUE(server.start());
    qputenv("KORVANITE_VIRTUAL_ADAPTERS", server.endpoint().toLatin1());
    FTDI_ResetBackends();
  }
  void TearDown() override {
    TIcspFixture::TearDown();
    server.stop();
    qunsetenv("KORVANITE_VIRTUAL_ADAPTERS");
    FTDI_ResetBackends();
  }
  Pic24Target chip{PIC24_EP512GP806()};
  SimAdapter tcpAdapter;
  SimServer server{tcpAdapter};
};

TEST_F(TIcspTcpTest, IdentifiesAndWritesARowOverTheVirtualAdapter) {
  for (const bool bitBang : {true, false}) {
    tcpAdapter.setBitBangServed(bitBang);
    connect(&chip);
    const TPicIdentity id = PIC_Identify();
    EXPECT_EQ(id.partName, QStringLiteral("PIC24EP512GP806(A4)"));
    const QByteArray row = QByteArray::fromHex("112233665544");
    EXPECT_TRUE(PIC_WriteRowE(0x000400, row)) << PIC_ErrorText().toStdString();
    EXPECT_EQ(chip.memory().read(0x000402), 0x664455u) << "BITBANG " << bitBang;
    EXPECT_EQ(chip.diag().errorCount(), 0) << chip.diag().firstError();
    SER().serClose();
  }
}

// The bits of a table read ride on the BITBANG answers: the requests are
// the transfers of its pin writes (up to 1024 each, some 800 writes a read
// instruction), fewer than the instructions read, where a round trip per
// bit cost over 2,700 for a row of 128.
TEST_F(TIcspTcpTest, TableReadsCostTheWritesTransfersNotARoundTripPerBit) {
  struct Case {
    bool bitBangServed;
    int count;
    int maxRequests;
  };
  const Case cases[] = {{true, 128, 120}, {true, 8, 12}, {false, 7, 1 << 30}};
  for (int i = 0; i < 128; ++i)
    chip.memory().poke(0x000400 + 2 * uint32_t(i), 0x5A0000 + uint32_t(i) * 0x0103);
  for (const Case &c : cases) {
    tcpAdapter.setBitBangServed(c.bitBangServed);
    connect(&chip);
    PIC_Identify();
    const int before = tcpAdapter.pinRequests();
    const std::vector<uint32_t> words = PIC_ReadCodeE(0x000400, c.count);
    const int requests = tcpAdapter.pinRequests() - before;
    std::vector<uint32_t> expected;
    for (int i = 0; i < c.count; ++i)
      expected.push_back(chip.memory().read(0x000400 + 2 * uint32_t(i)));
    EXPECT_EQ(words, expected) << "BITBANG " << c.bitBangServed << " count " << c.count;
    EXPECT_LE(requests, c.maxRequests) << "count " << c.count;
    EXPECT_EQ(chip.diag().errorCount(), 0) << chip.diag().firstError();
    SER().serClose();
  }
}

// A hung adapter answers nothing: the 2 s answer limit ends the write.
TEST_F(TIcspTcpTest, HungAdapterEndsTheRowWrite) {
  connect(&chip);
  PIC_Identify();
  tcpAdapter.failAfterPinWrites(20000, true);
  EXPECT_FALSE(PIC_WriteRowE(0x000400, QByteArray(384, '\0')));
  EXPECT_EQ(PIC().err.cod, PIC_AdapterFailed) << PIC_ErrorText().toStdString();
  EXPECT_FALSE(SER().serValid());
}

} // namespace
