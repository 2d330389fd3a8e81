#include "ser_fixture.h"
#include "seriallink/virtual_adapter_backend.h"
#include "seriallink/virtual_adapter_link.h"

#include "sim/sim_server.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <functional>
#include <utility>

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

// An endpoint that accepts connections and then says nothing, or answers
// only its first few requests, as a frozen simulator does; or answers each
// only after delayMs, as a busy one does.
class TSilentEndpoint : public QObject {
public:
  explicit TSilentEndpoint(int answered, int delayMs = 0) : answersLeft(answered) {
    connect(&server, &QTcpServer::newConnection, this, [this, delayMs] {
      while (QTcpSocket *client = server.nextPendingConnection()) {
        ++connections;
        connect(client, &QTcpSocket::readyRead, client, [this, client, delayMs] {
          while (client->canReadLine()) {
            const QByteArray request = client->readLine().trimmed();
            if (answersLeft-- <= 0)
              continue;
            const QByteArray answer = request == "INFO" ? "INFO SILENT1 0 TMV-480Z\n" : "OK\n";
            QTimer::singleShot(delayMs, client, [client, answer] { client->write(answer); });
          }
        });
      }
    });
    server.listen(QHostAddress::LocalHost);
  }
  QString endpoint() const { return QStringLiteral("127.0.0.1:%1").arg(server.serverPort()); }
  QTcpServer server;
  int connections = 0;
  int answersLeft;
};

// The server runs on a thread of its own, so the blocking client can be
// timed against it.
class TSilentEndpointThread {
public:
  explicit TSilentEndpointThread(int answered, int delayMs = 0) {
    context.moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(
        &context,
        [this, answered, delayMs] { endpoint = std::make_unique<TSilentEndpoint>(answered, delayMs); },
        Qt::BlockingQueuedConnection);
  }
  ~TSilentEndpointThread() {
    QMetaObject::invokeMethod(
        &context, [this] { endpoint.reset(); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
  }
  int connections() {
    int n = 0;
    QMetaObject::invokeMethod(
        &context, [this, &n] { n = endpoint->connections; }, Qt::BlockingQueuedConnection);
    return n;
  }
  QThread thread;
  QObject context;
  std::unique_ptr<TSilentEndpoint> endpoint;
};

// A silent endpoint costs discovery one short wait, not the 2 s limit of
// requests with data, and is then left alone for a while: the window's
// supervisor runs discovery every 100 ms on its own thread.
TEST(VirtualAdapterSilence, SilentEndpointCostsOneShortWaitThenIsLeftAlone) {
  TSilentEndpointThread silent(0);
  auto backend = FTDI_CreateVirtualBackend({silent.endpoint->endpoint()});
  ASSERT_NE(backend, nullptr);
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(backend->listDevices().empty());
  EXPECT_LT(clock.elapsed(), 1500) << "a request without data waited as long as one with data";
  EXPECT_EQ(silent.connections(), 1);

  EXPECT_TRUE(backend->listDevices().empty());
  int status = 0;
  EXPECT_EQ(backend->openBySerial(QStringLiteral("SILENT1"), status), nullptr);
  EXPECT_EQ(silent.connections(), 1) << "a silent endpoint was tried again at once";
}

// A server that answers, only slowly (a loaded machine, a busy rig), is
// passed by the window's quick look but found by a patient one: the command
// line's, and the look that decides whether an adapter is gone. So a slow
// adapter is neither "no adapter found" nor "unplugged".
TEST(VirtualAdapterSilence, ASlowServerIsFoundByAPatientLook) {
  TSilentEndpointThread slow(100, 500);
  auto backend = FTDI_CreateVirtualBackend({slow.endpoint->endpoint()});
  ASSERT_NE(backend, nullptr);
  EXPECT_TRUE(backend->listDevices().empty());

  const TPatientDiscovery patient;
  const std::vector<TFtdiDeviceInfo> devices = backend->listDevices();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].serial, QStringLiteral("SILENT1"));
  int status = -1;
  const std::unique_ptr<TFtdiAdapter> adapter = backend->openBySerial(QStringLiteral("SILENT1"), status);
  EXPECT_NE(adapter, nullptr);
  EXPECT_EQ(status, FT_OK);
  EXPECT_EQ(adapter->setLatencyTimer(2), FT_OK);
}

// An opened adapter that stops answering is gone after a short wait on its
// next request without data, or with a frame's few bytes of data (a link
// check after a clean transaction starts with the frame itself).
TEST(VirtualAdapterSilence, OpenedAdapterThatFallsSilentIsGoneAfterAShortWait) {
  const std::pair<const char *, std::function<int(TFtdiAdapter &)>> requests[] = {
      {"queue status",
       [](TFtdiAdapter &adapter) {
         uint32_t queued = 0;
         return adapter.getQueueStatus(queued);
       }},
      {"short write",
       [](TFtdiAdapter &adapter) {
         int written = 0;
         return adapter.write("\xF5\x05\x2E\x00\xFA", 5, written);
       }},
  };
  for (const auto &[name, request] : requests) {
    TSilentEndpointThread silent(2); // INFO and OPEN, then nothing
    auto backend = FTDI_CreateVirtualBackend({silent.endpoint->endpoint()});
    ASSERT_NE(backend, nullptr);
    int status = -1;
    std::unique_ptr<TFtdiAdapter> adapter = backend->openBySerial(QStringLiteral("SILENT1"), status);
    ASSERT_NE(adapter, nullptr);
    QElapsedTimer clock;
    clock.start();
    EXPECT_NE(request(*adapter), FT_OK) << name;
    EXPECT_LT(clock.elapsed(), 1500) << name;
    EXPECT_NE(adapter->checkAlive(), FT_OK) << name;
  }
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
