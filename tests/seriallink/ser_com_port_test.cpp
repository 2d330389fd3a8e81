// The COM path against a pseudo-terminal: the test holds the master side.
#include "ser_fixture.h"

#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {
class TSerComFixture : public TSerFixture {
protected:
  void SetUp() override {
    TSerFixture::SetUp();
    char name[128] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    path = QString::fromLocal8Bit(name);
    termios raw{};
    tcgetattr(master, &raw);
    cfmakeraw(&raw);
    tcsetattr(master, TCSANOW, &raw);
  }
  void TearDown() override {
    TSerFixture::TearDown();
    ::close(master);
    ::close(slave);
  }
  termios lineSettings() const {
    termios t{};
    tcgetattr(slave, &t);
    return t;
  }
  void sendFromInstrument(const QByteArray &bytes) const {
    ASSERT_EQ(::write(master, bytes.constData(), size_t(bytes.size())), bytes.size());
  }
  QByteArray receiveAtInstrument(int count) const {
    QByteArray bytes(count, '\0');
    const ssize_t n = ::read(master, bytes.data(), size_t(count));
    bytes.resize(n < 0 ? 0 : n);
    return bytes;
  }

  int master = -1;
  int slave = -1;
  QString path;
};

// A pseudo-terminal keeps the baud rate and the stop bits; it forces eight
// data bits and no parity, so those are left to real ports.
TEST_F(TSerComFixture, OpensPathAndAppliesLine) {
  ASSERT_TRUE(SER().serOpen(path, 0, 500000, 8, 2, 0, 20, 1, 1));
  EXPECT_EQ(SER().serGetPortName(), "COM");
  EXPECT_EQ(SER().cfg().device, path);
  EXPECT_NE(SER().cfg().obj, SER_InvalidHandle);
  EXPECT_TRUE(SER().serValid());
  termios t = lineSettings();
  EXPECT_EQ(cfgetospeed(&t), speed_t(B500000));
  EXPECT_TRUE(t.c_cflag & CSTOPB);

  // Negative values keep every setting.
  SER().serSetDCB(-1, -1, -1, -1, -1, -1);
  t = lineSettings();
  EXPECT_EQ(cfgetospeed(&t), speed_t(B500000));
  EXPECT_TRUE(t.c_cflag & CSTOPB);

  SER().serSetDCB(115200, -1, 1, -1, -1, -1);
  t = lineSettings();
  EXPECT_EQ(cfgetospeed(&t), speed_t(B115200));
  EXPECT_FALSE(t.c_cflag & CSTOPB);

  SER().serClose();
  EXPECT_EQ(SER().cfg().obj, SER_InvalidHandle);
  EXPECT_FALSE(SER().serValid());
}

TEST_F(TSerComFixture, TransfersBytesWithReadTimeOut) {
  ASSERT_TRUE(SER().serOpen(path, 0, 500000, 8, 1, 0, 20, 1, 1));
  EXPECT_TRUE(SER().serTx(QByteArray("\x55\x00\xAA", 3)));
  EXPECT_EQ(receiveAtInstrument(16), QByteArray("\x55\x00\xAA", 3));

  sendFromInstrument("abcdef");
  EXPECT_EQ(SER().serGetRxBytes(), 6);
  EXPECT_EQ(SER().serRx(4), "abcd");
  // Fewer bytes than asked: what came before the time-out.
  EXPECT_EQ(SER().serRx(10), "ef");
  EXPECT_TRUE(SER().serRx(10).isEmpty());

  sendFromInstrument("xyz");
  uint8_t buffer[3] = {};
  EXPECT_EQ(SER().serRxBin(3, buffer), 3);
  EXPECT_EQ(QByteArray(reinterpret_cast<char *>(buffer), 3), "xyz");
  EXPECT_EQ(SER().serGetTxBytes(), 0);

  EXPECT_FALSE(SER().serTx(QByteArray(TSerObj::MaxTransfer + 1, 'a')));
}

TEST_F(TSerComFixture, PurgeDropsPendingInput) {
  ASSERT_TRUE(SER().serOpen(path, 0, 500000, 8, 1, 0, 20, 1, 1));
  sendFromInstrument("stale");
  SER().serPurge();
  EXPECT_TRUE(SER().serRx(5).isEmpty());
}

TEST_F(TSerComFixture, DeviceBehindTheOpenPortIsListedInItsUsbFormOnly) {
  backend->add("D1", "FT230X Basic UART", 7, path);
  ASSERT_TRUE(SER().serOpen(path, 0, 500000, 8, 1, 0, 20, 1, 1));
  QStringList list;
  SER().serQueryPorts(list, "", 0x402, "");
  EXPECT_EQ(list, (QStringList{"NONE", "USB:[D1] FT230X Basic UART {COM7}"}));
}
} // namespace
