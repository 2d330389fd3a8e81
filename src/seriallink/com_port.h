#pragma once
// A system serial port (port type COM) through QSerialPort, with the
// blocking, time-out bound reads and writes the port object expects.
#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <cstdint>
#include <memory>

class TComPort {
public:
  bool open(const QString &path);
  void close();
  bool isValid() const;
  uintptr_t handle() const;

  // A negative value leaves that setting as it is; a stop value other than
  // 1 or 2 asks for one and a half stop bits.
  void setLine(int baud, int data, int stop, int paty);
  void setReadTimeout(int ms) { readTimeoutMs = ms; }
  void setRts(bool on);
  void setDtr(bool on);
  // 0x10 CTS, 0x20 DSR, 0x40 ring, 0x80 carrier detect.
  uint32_t modemStatus();
  void purge();
  void flush();
  int32_t rxBytes();
  int32_t txBytes() const;
  // True when all bytes went out.
  bool write(const QByteArray &bytes);
  // Returns when count bytes arrived or the read time-out passed; -1 when
  // the read fails.
  int64_t read(char *dst, int64_t count);

private:
  void check(bool ok, const QString &what);
  int writeLimitMs(int64_t length) const;

  std::unique_ptr<QSerialPort> port;
  int readTimeoutMs = 0;
};
