#include "ser_fixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
constexpr uint8_t CbusBitBang = 0x20;

TEST_F(TSerFixture, OpenConfiguresAdapterAndFillsRecord) {
  auto device = backend->add("FT5XK0AB", "FT230X Basic UART", 7);
  ASSERT_TRUE(openUsb("USB:[FT5XK0AB] FT230X Basic UART {COM7}"));

  const TSerCfg &cfg = SER().cfg();
  EXPECT_EQ(cfg.device, "USB:[FT5XK0AB] FT230X Basic UART {COM7}");
  EXPECT_EQ(SER().serGetPortName(), "USB");
  EXPECT_EQ(cfg.baud, 500000);
  EXPECT_TRUE(cfg.RTS);
  EXPECT_TRUE(cfg.DTR);
  EXPECT_EQ(cfg.CBus, 0);
  EXPECT_TRUE(SER().serValid());
  EXPECT_EQ(device->baud, 500000);
  EXPECT_EQ(device->dataBits, 8);
  EXPECT_EQ(device->stopBits, 0); // one stop bit in driver numbering
  EXPECT_EQ(device->readTimeout, 100);
  EXPECT_TRUE(device->bitModes.empty()); // not one of the maker's adapters
  EXPECT_TRUE(shell.boxes.isEmpty());
}

TEST_F(TSerFixture, CloseAndFailedOpenResetTheRecord) {
  auto device = backend->add("A1", "FT232R USB UART");
  ASSERT_TRUE(openUsb("usb:[A1]"));
  SER().serSetRTS(false);
  SER().serClose();
  EXPECT_EQ(device->closes, 1);
  EXPECT_TRUE(SER().cfg().device.isEmpty());
  EXPECT_EQ(SER().serGetPortType(), SER_NONE);
  EXPECT_TRUE(SER().cfg().RTS);
  EXPECT_EQ(SER().cfg().baud, 9600);
  EXPECT_FALSE(SER().serValid());

  // A failing open after a good one closes the first and leaves nothing open.
  ASSERT_TRUE(openUsb("USB:[A1]"));
  EXPECT_FALSE(openUsb("USB:[MISSING]"));
  EXPECT_EQ(device->closes, 2);
  EXPECT_TRUE(SER().serGetCurrentDevice().isEmpty());
  EXPECT_EQ(SER().serGetPortName(), "NONE");
  ASSERT_EQ(shell.boxes.size(), 1);
  EXPECT_EQ(shell.boxes.first(), "Open_USB_Device_By_Serial_Number - Device not found...");
}

TEST_F(TSerFixture, NoPortNamesOpenNothing) {
  for (const QString name : {"", "none", "NONE", "COM0", "COM257", "COMX"}) {
    EXPECT_FALSE(openUsb(name)) << qPrintable(name);
    EXPECT_TRUE(SER().cfg().device.isEmpty());
    EXPECT_EQ(SER().serTx("x"), false);
    EXPECT_TRUE(SER().serRx(4).isEmpty());
    EXPECT_EQ(SER().serGetRxBytes(), 0);
    EXPECT_EQ(SER().serGetTxBytes(), 0);
    EXPECT_EQ(SER().serGetHsk().bits, 0);
  }
}

TEST_F(TSerFixture, MakersAdapterGetsAllPinsOutputLowAtOpenAndClose) {
  auto device = backend->add("W1", "Walrus ICSP");
  device->pins = 0x05;
  ASSERT_TRUE(openUsb("USB:[W1] WALRUS ICSP"));
  EXPECT_EQ(SER().cfg().CBus, 0xF0);
  EXPECT_EQ(SER().serGetCBus(), 0xF5); // directions as set, levels as read

  SER().serSetCBus(0x93);
  EXPECT_EQ(SER().cfg().CBus, 0x93);
  EXPECT_EQ(SER().serGetCBus(), 0x95);

  SER().serSetCBus(0); // the tool's disconnect
  SER().serClose();
  const std::vector<std::pair<uint8_t, uint8_t>> expected{
      {0xF0, CbusBitBang}, {0x93, CbusBitBang}, {0x00, CbusBitBang}, {0xF0, CbusBitBang}};
  EXPECT_EQ(device->bitModes, expected);
  EXPECT_EQ(SER().cfg().CBus, 0);
}

// The programmer's pin interface: writes wait for the next read or flush,
// which checks the port once and reports a failed transfer.
TEST_F(TSerFixture, QueuedPinWritesLeaveTogetherAtAReadOrFlush) {
  auto device = backend->add("P1", "TMV-480Z");
  device->pins = 0x04;
  ASSERT_TRUE(openUsb("USB:[P1] TMV-480Z"));
  TPinPort &pins = SER();
  pins.pinWrite(0x71);
  pins.pinWrite(0x73);
  EXPECT_EQ(pins.pinImage(), 0x73);
  EXPECT_TRUE(device->bitModes.empty());
  const int checks = device->aliveChecks;
  uint8_t levels = 0;
  ASSERT_TRUE(pins.pinRead(levels));
  EXPECT_EQ(levels, 0x04);
  EXPECT_EQ(device->aliveChecks, checks + 1);
  pins.pinWrite(0x71);
  SER().serSetCBus(0x70); // a direct call keeps the order
  const std::vector<std::pair<uint8_t, uint8_t>> expected{
      {0x71, CbusBitBang}, {0x73, CbusBitBang}, {0x71, CbusBitBang}, {0x70, CbusBitBang}};
  EXPECT_EQ(device->bitModes, expected);

  device->gone = true;
  pins.pinWrite(0x72);
  EXPECT_FALSE(pins.pinFlush());
  EXPECT_FALSE(pins.pinRead(levels));
  EXPECT_TRUE(pins.pinFlush()) << "nothing queued, nothing to report";
}

TEST_F(TSerFixture, OffCBusLeavesBitBangMode) {
  auto device = backend->add("K1", "kiwi tester");
  ASSERT_TRUE(openUsb("USB:[K1] kiwi tester"));
  SER().serOffCBus();
  EXPECT_EQ(device->bitModes.back(), (std::pair<uint8_t, uint8_t>{0, 0}));
  EXPECT_EQ(SER().cfg().CBus, 0);
}

TEST_F(TSerFixture, CanAdapterIsOpenedWithoutPinsAndReadsNoBinary) {
  auto device = backend->add("C1", "RM CANview-USB");
  device->incoming = "abc";
  ASSERT_TRUE(openUsb("USB:[C1] RM CANview-USB walrus"));
  EXPECT_EQ(SER().serGetPortName(), "RMCAN");
  EXPECT_TRUE(device->bitModes.empty());
  uint8_t buffer[4] = {};
  EXPECT_EQ(SER().serRxBin(4, buffer), 0);
  EXPECT_EQ(device->incoming, "abc");
  EXPECT_EQ(SER().serRx(8), "abc");
}

TEST_F(TSerFixture, TransferOverUsb) {
  auto device = backend->add("T1", "FT230X Basic UART");
  ASSERT_TRUE(openUsb("USB:[T1]"));
  EXPECT_TRUE(SER().serTx(QByteArray("\x01\x02\x03", 3)));
  EXPECT_EQ(device->written, QByteArray("\x01\x02\x03", 3));
  EXPECT_TRUE(SER().serTx({})); // nothing to send is no failure

  device->incoming = "hello";
  EXPECT_EQ(SER().serGetRxBytes(), 5);
  EXPECT_EQ(SER().serGetTxBytes(), -1);
  EXPECT_EQ(SER().serRx(2), "he");
  uint8_t buffer[8] = {};
  EXPECT_EQ(SER().serRxBin(8, buffer), 3);
  EXPECT_EQ(QByteArray(reinterpret_cast<char *>(buffer), 3), "llo");

  device->acceptLimit = 1; // partial write
  EXPECT_FALSE(SER().serTx("xy"));
}

TEST_F(TSerFixture, TransmitLimitIsOneDriverBuffer) {
  auto device = backend->add("L1", "FT230X Basic UART");
  ASSERT_TRUE(openUsb("USB:[L1]"));
  EXPECT_TRUE(SER().serTx(QByteArray(TSerObj::MaxTransfer, 'a')));
  EXPECT_EQ(device->written.size(), TSerObj::MaxTransfer);
  device->written.clear();
  EXPECT_FALSE(SER().serTx(QByteArray(TSerObj::MaxTransfer + 1, 'a')));
  EXPECT_TRUE(device->written.isEmpty());

  device->incoming = QByteArray(TSerObj::MaxTransfer + 10, 'b');
  EXPECT_EQ(SER().serRx(TSerObj::MaxTransfer + 10).size(), TSerObj::MaxTransfer);
}

TEST_F(TSerFixture, ModemLinesAndHandshake) {
  auto device = backend->add("M1", "FT230X Basic UART");
  ASSERT_TRUE(SER().serOpen("USB:[M1]", 0, 500000, 8, 2, 2, 100, 0, 1));
  EXPECT_FALSE(device->rts);
  EXPECT_TRUE(device->dtr);
  EXPECT_EQ(device->stopBits, 2);
  EXPECT_EQ(device->parity, 2);
  EXPECT_FALSE(SER().serGetRTS());

  // Negative values keep the line settings and re-apply the stored lines.
  SER().serSetDCB(-1, -1, -1, -1, -1, -1);
  EXPECT_EQ(device->baud, 500000);
  EXPECT_EQ(device->stopBits, 2);
  EXPECT_FALSE(device->rts);
  SER().serChangeBaud(115200);
  EXPECT_EQ(device->baud, 115200);

  device->modem = 0x1A0; // DSR and carrier detect, and a line-status bit
  const TSerHsk hsk = SER().serGetHsk();
  EXPECT_FALSE(hsk.cts);
  EXPECT_TRUE(hsk.dsr);
  EXPECT_FALSE(hsk.rng);
  EXPECT_TRUE(hsk.dcd);
  EXPECT_EQ(hsk.bits, 0x1A0);
}

TEST_F(TSerFixture, UnpluggedAdapterTurnsInvalidAndClosesAnyway) {
  auto device = backend->add("U1", "plover");
  ASSERT_TRUE(openUsb("USB:[U1] plover"));
  const size_t modesBefore = device->bitModes.size();
  device->gone = true;
  EXPECT_FALSE(SER().serValid());
  EXPECT_FALSE(SER().serTx("a"));
  EXPECT_TRUE(SER().serRx(1).isEmpty());
  EXPECT_EQ(SER().serGetRxBytes(), 0);

  SER().serClose();
  EXPECT_EQ(device->bitModes.size(), modesBefore); // no CBUS step on an invalid port
  EXPECT_EQ(device->closes, 1);
  EXPECT_EQ(SER().d2xx().lastStatus, FT_IO_ERROR);
  EXPECT_TRUE(SER().cfg().device.isEmpty());
  EXPECT_EQ(SER().serGetPortType(), SER_NONE);
}

TEST_F(TSerFixture, ErrorBoxesStopAfterFirstTransmission) {
  auto device = backend->add("E1", "FT230X Basic UART");
  ASSERT_TRUE(openUsb("USB:[E1]"));
  device->gone = true;
  SER().serSetInTask(false);
  ASSERT_EQ(shell.boxes, QStringList{"FT_StopInTask - General IO error..."});
  SER().serSetUsbLatency(2);
  EXPECT_EQ(shell.boxes.last(), "FT_SetLatencyTimer  - General IO error..."); // label ends in a blank

  device->gone = false;
  EXPECT_TRUE(SER().serTx("a"));
  EXPECT_FALSE(SER().d2xx().showErrors);
  device->gone = true;
  const auto shown = shell.boxes.size();
  SER().serSetInTask(true);
  SER().serGetCBus();
  EXPECT_EQ(shell.boxes.size(), shown);
  EXPECT_EQ(SER().d2xx().lastStatus, FT_IO_ERROR);
}

TEST(D2xxStatusText, KnownAndUnknownStatuses) {
  const std::vector<std::pair<int, QString>> cases{{1, " - Invalid handle..."},
                                                   {8, " Device not opened for erase..."},
                                                   {17, " - Other error ..."},
                                                   {18, ""},
                                                   {0, ""}};
  for (const auto &[status, text] : cases)
    EXPECT_EQ(D2XX_StatusText(status), text) << status;
}

QStringList readUtf16Lines(const QString &path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray data = file.readAll();
  EXPECT_TRUE(data.startsWith("\xFF\xFE"));
  const QString text =
      QString::fromUtf16(reinterpret_cast<const char16_t *>(data.constData() + 2), (data.size() - 2) / 2);
  QStringList lines = text.split("\r\n");
  EXPECT_EQ(lines.takeLast(), ""); // every line ends in CR LF
  return lines;
}

TEST_F(TSerFixture, TraceLinesInTheLogFile) {
  QTemporaryDir folder;
  const QString log = folder.filePath("trace.log");
  SYS_SetTickSource([] { return 123456789u; });
  SER().setLogFileName(log);
  SER().setLogLevel(0x3F);
  auto device = backend->add("W1", "walrus", 3);
  ASSERT_TRUE(openUsb("USB:[W1] walrus"));
  SER().serTx(QByteArray("\x01\xAB", 2));
  device->incoming = QByteArray("\x7F", 1);
  SER().serRx(4);
  SER().serRx(4); // nothing: logged because of bit 0x10
  SER().serGetHsk();
  SER().serPurge();
  QStringList ports;
  SER().serQueryPorts(ports, "", 0x004, "");
  SER().serClose();
  SER().setLogLevel(0);

  const QStringList expected{
      "FileType=<LogFile>",
      "",
      "123456.789 LOG_START(0x0000003F)",
      "123456.789 DCB=<500000,8,1,0,1/True,1/False>",
      "123456.789 rts=<True>",
      "123456.789 dtr=<True>",
      "123456.789 timeOut=<100>",
      "123456.789 open(USB:[W1] walrus:500000,8,1,0,100,1,1)=<TRUE>",
      "123456.789 tx(002)=<01 AB>",
      "123456.789 rx(001)=<7F>",
      "123456.789 rx(000)=<>",
      "123456.789 hsk=<0000>",
      "123456.789 PURGE",
      "USL::deviceFilter=4",
      "USL::devDesc=<walrus>-<True>",
      "123456.789 close(USB:[W1] walrus/2)",
      "123456.789 LOG_STOP",
  };
  EXPECT_EQ(readUtf16Lines(log), expected);
}

TEST_F(TSerFixture, TracesStayOffAtLevelZero) {
  QTemporaryDir folder;
  const QString log = folder.filePath("trace.log");
  SER().setLogFileName(log);
  backend->add("Q1", "walrus");
  ASSERT_TRUE(openUsb("USB:[Q1]"));
  SER().serTx("abc");
  SER().serClose();
  EXPECT_FALSE(QFile::exists(log));
}
} // namespace
