// Identification over a virtual adapter: the same operations, every pin
// change a request line over TCP (kept to one short job: each costs a round
// trip).
#include "icsp_fixture.h"
#include "icsp/pic_operations.h"
#include "pic24/pic24_target.h"
#include "sim_server.h"

namespace {

class TIcspTcpTest : public TIcspFixture {
protected:
  void SetUp() override {
    TIcspFixture::SetUp();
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

TEST_F(TIcspTcpTest, IdentifiesOverTheVirtualAdapter) {
  tcpAdapter.setPinTarget(&chip);
  ASSERT_TRUE(SER().serOpen(QStringLiteral("USB:[SIM48001]"), 0, 500000, 8, 1, 0, 100, 1, 1));
  PIC_Setup(&SER(), {}, {}, {}, 0, 1, 2, 3, 0, 0);
  PIC_WriteCBus(0x70);
  const TPicIdentity id = PIC_Identify();
  EXPECT_EQ(id.partName, QStringLiteral("PIC24EP512GP806(A4)"));
  EXPECT_EQ(PIC().err.cod, 0) << PIC_ErrorText().toStdString();
  EXPECT_EQ(chip.diag().errorCount(), 0) << chip.diag().firstError();
}

} // namespace
