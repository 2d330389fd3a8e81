#pragma once
// The tool's one serial link: COM ports, FTDI USB adapters (every backend
// of the adapter table) and the FTDI-based CAN adapter, with CBUS bit-bang
// for in-circuit programming. One instance per process, reached through
// SER().
#include "seriallink/com_port.h"
#include "seriallink/d2xx_layer.h"
#include "seriallink/pin_port.h"
#include "seriallink/ser_records.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class TSerObj : public TPinPort {
public:
  TSerObj(const TSerObj &) = delete;
  TSerObj &operator=(const TSerObj &) = delete;

  void setLogFileName(const QString &_nam);
  void setLogLevel(int32_t _lvl);
  int32_t getLogLevel() const;
  void loggi(const QString &_src);

  bool serOpen(const QString &_dev, int32_t _canBaud, int32_t _baud, int32_t _data, int32_t _stop,
               int32_t _paty, int32_t _tout, int32_t _rts, int32_t _dtr);
  void serClose();
  bool serValid();
  // The USB adapter opened last failed a call and no longer enumerates: it
  // was pulled. Callers name this instead of the time-out they saw.
  bool serAdapterLost();
  void serSetUsbLatency(int32_t _tim);
  // The latency timer last set on the open adapter; -1 when none was set.
  int32_t serGetUsbLatency() const;
  // The open adapter serves a simulated instrument (virtual or in-process).
  bool serIsSimulated() const;
  int32_t serGetPortType() const;
  QString serGetPortName() const;
  void serSetDCB(int32_t _baud, int32_t _data, int32_t _stop, int32_t _paty, int32_t _rts, int32_t _dtr);
  void serChangeBaud(int32_t _baud);
  void serSetTimeOut(int32_t _tout);
  void serPurge();
  void serFlush();
  int32_t serGetRxBytes();
  int32_t serGetTxBytes();
  void serSetRTS(bool b);
  void serSetDTR(bool b);
  bool serGetRTS() const;
  bool serGetDTR() const;
  bool serTx(const QByteArray &s);
  QByteArray serRx(int32_t cnt);
  int32_t serRxBin(int32_t _cnt, uint8_t *_dst);
  TSerHsk serGetHsk();
  void serResetConnection();
  QString serGetCurrentDevice() const;

  void serQueryPorts(QStringList &_dst, const QString &_devID, int32_t _filter, const QString &_custID);
  QString serIndexToInterfaceName(int32_t _idx, const QStringList &_src) const;
  int32_t serInterfaceNameToIndex(const QString &_dev, const QStringList &_src) const;

  uint8_t serGetCBus();
  void serSetCBus(uint8_t b);
  void serOffCBus();
  void serSetInTask(bool b);

  void pinWrite(uint8_t b) override;
  bool pinRead(uint8_t &levels) override;
  bool pinFlush() override;
  void pinSample() override;
  QByteArray pinTakeSamples() override;
  uint8_t pinImage() const override;

  // The port record, read by the in-circuit programmer for its CBUS image.
  const TSerCfg &cfg() const { return record; }
  // The driver layer's process-wide state (D2XX_ShowErrors, last status).
  const TD2xxLayer &d2xx() const { return driver; }

  // Counts every send, open, close, purge, line setting and pin mode
  // change: input can only have been left in the queue by one of these, so a
  // caller that saw the queue empty knows it still is while this stands.
  uint32_t serUseCount() const { return uses; }

  // Largest transfer of one serTx or serRx.
  static constexpr int32_t MaxTransfer = 65536;

private:
  friend TSerObj &SER();
  friend void SER_Reset();
  TSerObj() = default;

  void resetRecord();
  bool isUsbType() const;
  bool openCom(const QString &path);
  bool openUsb(const QString &serial, int32_t portType);
  void applyAdapterNameMask();
  void trace(int32_t bit, const QString &text);
  QString rxTrace(const QString &name, const QByteArray &bytes) const;
  int32_t usbRead(char *dst, int32_t cnt);
  bool sendPins();

  TSerCfg record;
  TD2xxLayer driver;
  TComPort com;
  QByteArray pinQueue;
  uint32_t uses = 0;
  int32_t usbLatency = -1;
  // Sample points as counts of the queued writes before them.
  std::vector<qsizetype> pinSamplePoints;
  QByteArray pinSamples;
};

TSerObj &SER();
// Closes the port and brings the port, its trace settings, the driver layer
// and the adapter table back to their start-up state; for tests.
void SER_Reset();
