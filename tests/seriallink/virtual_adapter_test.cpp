#include "ser_fixture.h"
#include "seriallink/virtual_adapter_backend.h"
#include "seriallink/virtual_adapter_link.h"

#include "sim/sim_server.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {
TEST(VirtualAdapterEndpoint, Parsing) {
  struct TCase {
    QString text;
    bool ok;
    QString host;
    quint16 port;
  };
  const std::vector<TCase> cases{
      {"127.0.0.1:5000", true, "127.0.0.1", 5000},
      {" localhost:1 ", true, "localhost", 1},
      {"[::1]:65535", true, "::1", 65535},
      {"::1:5000", false, "", 0}, // IPv6 needs brackets
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:", false, "", 0},
      {":5000", false, "", 0},
      {"host", false, "", 0},
      {"ho st:5000", false, "", 0},
  };
  for (const TCase &c : cases) {
    TVirtualEndpoint endpoint;
    ASSERT_EQ(VA_ParseEndpoint(c.text, endpoint), c.ok) << qPrintable(c.text);
    if (c.ok) {
      EXPECT_EQ(endpoint.host, c.host);
      EXPECT_EQ(endpoint.port, c.port);
    }
  }
}

TEST(VirtualAdapterInfo, Parsing) {
  struct TCase {
    QByteArray answer;
    bool ok;
    QString serial;
    int com;
    QString description;
  };
  const std::vector<TCase> cases{
      {"INFO SIM48001 0 TMV-480Z", true, "SIM48001", 0, "TMV-480Z"},
      {"INFO A1 7 FT230X Basic UART", true, "A1", 7, "FT230X Basic UART"},
      {"INFO A1 3 ", true, "A1", 3, ""},
      {"INFO A1 3", true, "A1", 3, ""},
      {"INFO A1", false, "", 0, ""},
      {"INFO  3 x", false, "", 0, ""},
      {"INFO A1 x desc", false, "", 0, ""},
      {"INFO A1 -1 desc", false, "", 0, ""},
      {"INFO 0123456789ABCDEF 1 too long", false, "", 0, ""},
      {"ERR busy", false, "", 0, ""},
  };
  for (const TCase &c : cases) {
    TVirtualAdapterInfo info;
    ASSERT_EQ(VA_ParseInfo(c.answer, info), c.ok) << c.answer.constData();
    if (c.ok) {
      EXPECT_EQ(info.serial, c.serial);
      EXPECT_EQ(info.comNumber, c.com);
      EXPECT_EQ(info.description, c.description);
    }
  }
}

TEST(VirtualAdapterHex, RejectsMalformedData) {
  QByteArray bytes;
  EXPECT_TRUE(VA_HexToBytes("00aBFf", bytes));
  EXPECT_EQ(bytes, QByteArray("\x00\xAB\xFF", 3));
  EXPECT_TRUE(VA_HexToBytes("", bytes));
  EXPECT_TRUE(bytes.isEmpty());
  for (const char *bad : {"0", "0G", "0 1", "-1"})
    EXPECT_FALSE(VA_HexToBytes(bad, bytes)) << bad;
}

class TVirtualAdapterEndToEnd : public TSerFixture {
protected:
  void SetUp() override {
    TSerFixture::SetUp();
    ASSERT_TRUE(server.start(0));
    qputenv("KORVANITE_VIRTUAL_ADAPTERS", server.endpoint().toLocal8Bit());
    SER_Reset(); // the adapter table takes the endpoint in
  }
  void TearDown() override {
    TSerFixture::TearDown();
    server.stop();
  }

  SimAdapter adapter;
  SimServer server{adapter};
};

TEST_F(TVirtualAdapterEndToEnd, DiscoveredOpenedDrivenAndUnplugged) {
  QStringList ports;
  SER().serQueryPorts(ports, "", 2046, "");
  ASSERT_EQ(ports, (QStringList{"NONE", "USB:[SIM48001] TMV-480Z"}));

  ASSERT_TRUE(SER().serOpen(ports.at(1), 0, 500000, 8, 1, 0, 20, 1, 1));
  EXPECT_TRUE(SER().serValid());
  SER().serPurge();
  SER().serSetUsbLatency(2);
  const SimLineState line = adapter.lineState();
  EXPECT_EQ(line.baud, 500000);
  EXPECT_TRUE(line.rts);
  EXPECT_TRUE(line.dtr);
  EXPECT_EQ(line.latencyMs, 2);

  // CBUS0 driven high holds the target in reset; outputs read back.
  SER().serSetCBus(0xF1);
  EXPECT_EQ(adapter.lineState().bitMask, 0xF1);
  EXPECT_EQ(adapter.lineState().bitMode, 0x20);
  EXPECT_EQ(SER().serGetCBus(), 0xF1);
  SER().serSetCBus(0);

  EXPECT_TRUE(SER().serRx(4).isEmpty()); // nothing sent: the time-out ends the read
  EXPECT_TRUE(SER().serTx("\x00"));

  // The server drops the connection from its own thread; the validity
  // check notices it without a request of its own.
  adapter.setUnplugged(true);
  QDeadlineTimer noticeLimit(2000);
  while (SER().serValid() && !noticeLimit.hasExpired())
    QThread::msleep(5);
  EXPECT_FALSE(SER().serValid());
  EXPECT_FALSE(SER().serTx("x"));
  SER().serClose();
  EXPECT_TRUE(SER().serGetCurrentDevice().isEmpty());
  EXPECT_FALSE(adapter.isOpen());
}

TEST_F(TVirtualAdapterEndToEnd, ClaimedAdapterIsNotOpenedTwice) {
  ASSERT_TRUE(adapter.open()); // another client holds it
  EXPECT_FALSE(SER().serOpen("USB:[SIM48001]", 0, 500000, 8, 1, 0, 20, 1, 1));
  EXPECT_EQ(SER().d2xx().lastStatus, FT_DEVICE_NOT_OPENED);
  adapter.close();
  EXPECT_TRUE(SER().serOpen("USB:[SIM48001]", 0, 500000, 8, 1, 0, 20, 1, 1));
}
} // namespace
