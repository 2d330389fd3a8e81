// The same transactions over the other adapter layers: the virtual adapter
// client against the simulator's TCP server, and a COM-type port on the
// simulator's pseudo-terminal. Real time here; only replies that come at
// once are used, so nothing waits out a time-out.
#include "device/frame_protocol.h"
#include "foundation/log.h"
#include "seriallink/ser_obj.h"
#include "sim_adapter.h"
#include "sim_pty_port_unix.h"
#include "sim_server.h"

#include <gtest/gtest.h>

namespace {
struct TExchange {
  uint8_t code;
  uint16_t argument;
  SimFaults faults;
  int result;
};

SimFaults badChecksum() {
  SimFaults faults;
  faults.badChecksum = true;
  return faults;
}

SimFaults wrongCommand() {
  SimFaults faults;
  faults.wrongCommand = true;
  return faults;
}

const TExchange exchanges[] = {
    {0x2E, 0x0000, {}, DEV_OK},
    {0x16, 0x0200, {}, DEV_OK},
    {0x16, 0x0200, badChecksum(), DEV_BAD_CHECKSUM},
    {0x2E, 0x0000, wrongCommand(), DEV_BAD_COMMAND},
    {0x16, 0x0200, {}, DEV_OK},
};

void runExchanges(SimInstrument &instrument) {
  for (const TExchange &exchange : exchanges) {
    instrument.setFaults(exchange.faults);
    const QByteArray body = DEV_Command(exchange.code, exchange.argument, {});
    EXPECT_EQ(DEV().lastResult, exchange.result) << int(exchange.code);
    if (exchange.code == 0x16 && exchange.result == DEV_OK) {
      EXPECT_EQ(body, SIM_EncodeIdentity(instrument.identity()));
    }
  }
  EXPECT_EQ(instrument.framesReceived(0x16, 0x0200), 3);
  EXPECT_EQ(instrument.framesReceived(0x2E, 0x0000), 2);
  EXPECT_EQ(instrument.framesRejected(), 0);
}

class TFrameEndToEndTest : public ::testing::Test {
protected:
  void SetUp() override {
    LOG_SetFileName({});
    DEV_ResetState();
  }
  void TearDown() override {
    SER_Reset();
    qunsetenv("KORVANITE_VIRTUAL_ADAPTERS");
    DEV_ResetState();
  }
};

TEST_F(TFrameEndToEndTest, VirtualAdapterOverTcp) {
  SimAdapter adapter;
  SimServer server(adapter);
  ASSERT_TRUE(server.start());
  qputenv("KORVANITE_VIRTUAL_ADAPTERS", server.endpoint().toLatin1());
  SER_Reset();
  ASSERT_TRUE(SER().serOpen(QStringLiteral("USB:[SIM48001] TMV-480Z"), 0, 500000, 8, 1, 0,
                            DEV_LinkReadTimeoutMs, 1, 1));
  EXPECT_EQ(SER().serGetPortType(), SER_USB);

  runExchanges(adapter.instrument());

  // Pulled out: the server drops the client, the port turns invalid and
  // the transaction gives up without waiting out its time-out.
  adapter.setUnplugged(true);
  DEV_Command(0x2E, 0, {});
  EXPECT_EQ(DEV().lastResult, DEV_NO_REPLY);
  EXPECT_FALSE(SER().serValid());
}

TEST_F(TFrameEndToEndTest, ComPortOnPseudoTerminal) {
  SimInstrument instrument;
  SimPtyPort pty(instrument);
  ASSERT_TRUE(pty.start()) << pty.errorText().toStdString();
  ASSERT_TRUE(SER().serOpen(pty.path(), 0, 500000, 8, 1, 0, DEV_LinkReadTimeoutMs, 1, 1));
  EXPECT_EQ(SER().serGetPortType(), SER_COM);

  runExchanges(instrument);
}
} // namespace
