// Identification and a row write over a virtual adapter: queued pin writes
// go as BITBANG requests; a version 1 server gets them one by one.
#include "icsp_fixture.h"
#include "icsp/pic_operations.h"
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
