// Line settings, modem lines and housekeeping of the port.
#include "seriallink/ser_obj.h"

namespace {
QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }
} // namespace

void TSerObj::serSetDCB(int32_t _baud, int32_t _data, int32_t _stop, int32_t _paty, int32_t _rts,
                        int32_t _dtr) {
  ++uses;
  if (!serValid())
    return;
  trace(SER_LOG_PORT, QStringLiteral(" DCB=<%1,%2,%3,%4,%5/%6,%7/%8>")
                          .arg(_baud)
                          .arg(_data)
                          .arg(_stop)
                          .arg(_paty)
                          .arg(_rts)
                          .arg(boolText(record.RTS))
                          .arg(_dtr)
                          .arg(boolText(record.DTR)));
  if (record.portType == SER_COM) {
    com.setLine(_baud, _data, _stop, _paty);
  } else {
    if (_baud >= 0) {
      driver.baud = _baud;
      driver.call("FT_SetBaudRate", [this](TFtdiAdapter &a) { return a.setBaudRate(driver.baud); });
    }
    if (_data >= 0)
      driver.dataBits = _data;
    if (_stop >= 0)
      driver.stopBits = _stop > 1 ? 2 : 0;
    if (_paty >= 0)
      driver.parity = _paty;
    driver.call("FT_SetDataCharacteristics", [this](TFtdiAdapter &a) {
      return a.setDataCharacteristics(driver.dataBits, driver.stopBits, driver.parity);
    });
  }
  serSetRTS(_rts < 0 ? record.RTS : _rts != 0);
  serSetDTR(_dtr < 0 ? record.DTR : _dtr != 0);
  record.baud = _baud;
  record.data = _data;
  record.stop = _stop;
  record.paty = _paty;
}

void TSerObj::serChangeBaud(int32_t _baud) {
  serSetDCB(_baud, record.data, record.stop, record.paty, -1, -1);
}

void TSerObj::serSetTimeOut(int32_t _tout) {
  if (!serValid())
    return;
  if (record.portType == SER_COM) {
    if (_tout > 0)
      com.setReadTimeout(_tout);
  } else {
    driver.call("FT_SetTimeouts", [_tout](TFtdiAdapter &a) { return a.setTimeouts(_tout, _tout); });
  }
  trace(SER_LOG_PORT, QStringLiteral(" timeOut=<%1>").arg(_tout));
}

void TSerObj::serPurge() {
  ++uses;
  if (!serValid())
    return;
  if (record.portType == SER_COM) {
    com.purge();
  } else {
    driver.call("FT_Purge RX", [](TFtdiAdapter &a) { return a.purge(1); });
    driver.call("FT_Purge TX", [](TFtdiAdapter &a) { return a.purge(2); });
  }
  trace(SER_LOG_PORT, QStringLiteral(" PURGE"));
}

void TSerObj::serFlush() {
  if (record.portType == SER_COM)
    com.flush();
  trace(SER_LOG_PORT, QStringLiteral(" FLUSH"));
}

void TSerObj::serSetRTS(bool b) {
  if (!serValid())
    return;
  if (record.portType == SER_COM)
    com.setRts(b);
  else
    driver.call(b ? "FT_SetRTS" : "FT_ClrRTS", [b](TFtdiAdapter &a) { return a.setRts(b); });
  record.RTS = b;
  trace(SER_LOG_LINES, " rts=<" + boolText(b) + ">");
}

void TSerObj::serSetDTR(bool b) {
  if (!serValid())
    return;
  if (record.portType == SER_COM)
    com.setDtr(b);
  else
    driver.call(b ? "FT_SetDTR" : "FT_ClrDTR", [b](TFtdiAdapter &a) { return a.setDtr(b); });
  record.DTR = b;
  trace(SER_LOG_LINES, " dtr=<" + boolText(b) + ">");
}

bool TSerObj::serGetRTS() const { return record.RTS; }

bool TSerObj::serGetDTR() const { return record.DTR; }

TSerHsk TSerObj::serGetHsk() {
  uint32_t word = 0;
  if (serValid()) {
    if (record.portType == SER_COM) {
      word = com.modemStatus();
    } else if (driver.call("FT_GetModemStatus",
                           [&word](TFtdiAdapter &a) { return a.getModemStatus(word); }) != FT_OK) {
      word = 0;
    }
  }
  trace(SER_LOG_LINES, QString::asprintf(" hsk=<%04X>", word & 0xFFFF));
  TSerHsk hsk;
  hsk.bits = int32_t(word);
  hsk.cts = (word & 0x10) != 0;
  hsk.dsr = (word & 0x20) != 0;
  hsk.rng = (word & 0x40) != 0;
  hsk.dcd = (word & 0x80) != 0;
  return hsk;
}

void TSerObj::serSetUsbLatency(int32_t _tim) {
  if (!isUsbType())
    return;
  const auto ms = uint8_t(std::clamp(_tim, 0, 255));
  if (driver.call("FT_SetLatencyTimer ", [ms](TFtdiAdapter &a) { return a.setLatencyTimer(ms); }) == FT_OK)
    usbLatency = ms;
}

int32_t TSerObj::serGetUsbLatency() const { return usbLatency; }

bool TSerObj::serIsSimulated() const { return driver.simulated(); }

void TSerObj::serResetConnection() {
  if (isUsbType())
    driver.call("FT_CyclePort", [](TFtdiAdapter &a) { return a.cyclePort(); });
  trace(SER_LOG_PORT, QStringLiteral(" RESET_CONNECTION"));
  serPurge();
}

void TSerObj::serSetInTask(bool b) {
  if (b)
    driver.call("FT_RestartInTask", [](TFtdiAdapter &a) { return a.restartInTask(); });
  else
    driver.call("FT_StopInTask", [](TFtdiAdapter &a) { return a.stopInTask(); });
}
