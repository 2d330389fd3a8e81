#include "seriallink/com_port.h"

#include "foundation/log.h"

#include <QDeadlineTimer>

namespace {
constexpr int WriteMarginMs = 1000;

QSerialPort::Parity parityOf(int paty) {
  switch (paty) {
  case 1: return QSerialPort::OddParity;
  case 2: return QSerialPort::EvenParity;
  case 3: return QSerialPort::MarkParity;
  case 4: return QSerialPort::SpaceParity;
  default: return QSerialPort::NoParity;
  }
}

QSerialPort::StopBits stopBitsOf(int stop) {
  switch (stop) {
  case 1: return QSerialPort::OneStop;
  case 2: return QSerialPort::TwoStop;
  default: return QSerialPort::OneAndHalfStop;
  }
}
} // namespace

bool TComPort::open(const QString &path) {
  port = std::make_unique<QSerialPort>();
  port->setPortName(path);
  if (port->open(QIODevice::ReadWrite)) {
    check(port->setFlowControl(QSerialPort::NoFlowControl), "flow control");
    return true;
  }
  LOG_Write("COM port " + path + " not opened: " + port->errorString());
  port.reset();
  return false;
}

void TComPort::close() {
  if (port)
    port->close();
  port.reset();
  readTimeoutMs = 0;
}

bool TComPort::isValid() const { return port && port->isOpen() && port->handle() >= 0; }

uintptr_t TComPort::handle() const { return isValid() ? uintptr_t(port->handle()) : ~uintptr_t(0); }

void TComPort::check(bool ok, const QString &what) {
  if (ok || !port)
    return;
  LOG_Write("COM port " + port->portName() + ": " + what + " not applied: " + port->errorString());
  port->clearError();
}

void TComPort::setLine(int baud, int data, int stop, int paty) {
  if (!isValid())
    return;
  if (baud > 0)
    check(port->setBaudRate(baud), "baud rate");
  if (data > 0) {
    const bool supported = data >= 5 && data <= 8;
    check(supported && port->setDataBits(QSerialPort::DataBits(data)), "data bits");
  }
  if (paty != -1)
    check(port->setParity(parityOf(paty)), "parity");
  if (stop != -1)
    check(port->setStopBits(stopBitsOf(stop)), "stop bits");
}

void TComPort::setRts(bool on) {
  if (isValid())
    check(port->setRequestToSend(on), "RTS");
}

void TComPort::setDtr(bool on) {
  if (isValid())
    check(port->setDataTerminalReady(on), "DTR");
}

uint32_t TComPort::modemStatus() {
  if (!isValid())
    return 0;
  const QSerialPort::PinoutSignals pins = port->pinoutSignals();
  if (port->error() != QSerialPort::NoError) {
    port->clearError();
    return 0;
  }
  uint32_t word = 0;
  word |= pins.testFlag(QSerialPort::ClearToSendSignal) ? 0x10u : 0u;
  word |= pins.testFlag(QSerialPort::DataSetReadySignal) ? 0x20u : 0u;
  word |= pins.testFlag(QSerialPort::RingIndicatorSignal) ? 0x40u : 0u;
  word |= pins.testFlag(QSerialPort::DataCarrierDetectSignal) ? 0x80u : 0u;
  return word;
}

void TComPort::purge() {
  if (isValid())
    check(port->clear(QSerialPort::AllDirections), "purge");
}

void TComPort::flush() {
  if (!isValid())
    return;
  QDeadlineTimer deadline(writeLimitMs(port->bytesToWrite()));
  while (port->bytesToWrite() > 0 && port->waitForBytesWritten(int(deadline.remainingTime()))) {
  }
}

int32_t TComPort::rxBytes() {
  if (!isValid())
    return 0;
  // Takes in what the driver holds without waiting.
  if (port->bytesAvailable() == 0)
    port->waitForReadyRead(0);
  return int32_t(std::min<qint64>(port->bytesAvailable(), INT32_MAX));
}

int32_t TComPort::txBytes() const {
  return isValid() ? int32_t(std::min<qint64>(port->bytesToWrite(), INT32_MAX)) : 0;
}

int TComPort::writeLimitMs(int64_t length) const {
  // Ten bits a byte at the line's rate, plus a margin for the driver.
  const int64_t baud = std::max<int64_t>(port->baudRate(), 1);
  return int(std::min<int64_t>(length * 10 * 1000 / baud + WriteMarginMs, INT32_MAX));
}

bool TComPort::write(const QByteArray &bytes) {
  if (!isValid())
    return false;
  if (bytes.isEmpty())
    return true;
  if (port->write(bytes) != bytes.size())
    return false;
  flush();
  return port->bytesToWrite() == 0;
}

int64_t TComPort::read(char *dst, int64_t count) {
  if (!isValid())
    return -1;
  QDeadlineTimer deadline(std::max(readTimeoutMs, 0));
  int64_t got = 0;
  while (true) {
    const qint64 n = port->read(dst + got, count - got);
    if (n < 0)
      return -1;
    got += n;
    if (got >= count || deadline.hasExpired())
      return got;
    // Blocks in the driver until data arrives or the time-out passes.
    if (!port->waitForReadyRead(int(deadline.remainingTime())) && port->error() != QSerialPort::NoError &&
        port->error() != QSerialPort::TimeoutError)
      return got > 0 ? got : -1;
    port->clearError();
  }
}
