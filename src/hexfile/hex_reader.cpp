#include "hexfile/hex_reader.h"

#include "hexfile/hex_record.h"

#include <algorithm>
#include <string>

namespace {

enum : uint8_t {
  RecordData = 0x00,
  RecordEnd = 0x01,
  RecordSegment = 0x02,
  RecordLinear = 0x04,
  Record99 = 0x63,
};

TERROR_OBJECT &errorObject() {
  static TERROR_OBJECT error;
  return error;
}

bool &reachedEnd() {
  static bool seen = false;
  return seen;
}

// The line being read, from 1, and the one the first error was met on.
struct TLineAt {
  int32_t reading = 0;
  int32_t error = 0;
};
TLineAt &lineAt() {
  static TLineAt at;
  return at;
}

void setError(THexError code, uint8_t recordType = 0) {
  TERROR_OBJECT &error = errorObject();
  if (error.cod != 0)
    return;
  error.cod = code;
  error.msg = HEX_ErrorMessage(code, recordType);
  lineAt().error = lineAt().reading;
}

class TImageWriter {
public:
  TImageWriter(QByteArray &buf, QByteArray *mask, uint32_t bufOff, uint32_t bufSiz, uint32_t adrMin,
               uint32_t adrMax, bool ignoreRange)
      : buf_(buf), mask_(mask), bufOff_(bufOff), adrMin_(adrMin), adrMax_(adrMax), ignoreRange_(ignoreRange) {
    // Never trust bufSiz beyond the storage actually handed in.
    qsizetype room = std::min<qsizetype>(bufSiz, buf.size());
    if (mask)
      room = std::min(room, mask->size());
    room_ = static_cast<uint32_t>(room);
  }

  uint32_t byt = 0;
  uint32_t aLo = 0x7FFFFFFF;
  uint32_t aHi = 0;

  void store(uint32_t address, uint8_t value) {
    if (address < adrMin_ || address > adrMax_) {
      if (!ignoreRange_)
        setError(HEX_OutOfRange);
      return;
    }
    aHi = std::max(aHi, address);
    aLo = std::min(aLo, address);
    const uint32_t offset = address - bufOff_; // below bufOff wraps to a huge offset
    if (offset >= room_) {
      setError(HEX_BufferExceeded);
      return;
    }
    buf_[offset] = static_cast<char>(value);
    if (mask_)
      (*mask_)[offset] = static_cast<char>(0xFF);
    ++byt;
  }

private:
  QByteArray &buf_;
  QByteArray *mask_;
  uint32_t bufOff_;
  uint32_t room_ = 0;
  uint32_t adrMin_;
  uint32_t adrMax_;
  bool ignoreRange_;
};

// Acts on one decoded record; false after the end-of-file record.
bool applyRecord(const THexRecord &record, uint32_t &base, TImageWriter &writer) {
  const bool addressRecordShape = record.address() == 0 && record.count() == 2;
  const uint32_t addressWord = addressRecordShape ? uint32_t{record.data()[0]} << 8 | record.data()[1] : 0;
  switch (record.type()) {
  case RecordData:
    for (uint32_t j = 0; j < record.count(); ++j)
      writer.store(base + record.address() + j, record.data()[j]);
    return true;
  case RecordEnd: reachedEnd() = true; return false;
  case RecordSegment:
    if (addressRecordShape)
      base = addressWord << 4;
    else
      setError(HEX_BadSegment);
    return true;
  case RecordLinear:
    if (addressRecordShape)
      base = addressWord << 16;
    else
      setError(HEX_BadLinear);
    return true;
  case Record99: setError(HEX_Unsupported99); return true;
  default: setError(HEX_UnsupportedType, record.type()); return true;
  }
}

} // namespace

int32_t hLoadFromTSLHex(const QStringList &lines, QByteArray &buf, QByteArray *mask, uint32_t bufOff,
                        uint32_t bufSiz, uint32_t adrMin, uint32_t adrMax, uint32_t &byt, uint32_t &aLo,
                        uint32_t &aHi, bool ignoreRange) {
  errorObject() = TERROR_OBJECT{};
  reachedEnd() = false;
  lineAt() = TLineAt{};
  TImageWriter writer(buf, mask, bufOff, bufSiz, adrMin, adrMax, ignoreRange);
  if (lines.isEmpty())
    setError(HEX_NoLines);

  uint32_t base = 0;
  std::string text;
  THexRecord record;
  for (const QString &line : lines) {
    ++lineAt().reading;
    HEX_NormaliseLine(line, text);
    const THexError lineError = HEX_DecodeRecord(text, record);
    if (lineError != HEX_OK) {
      setError(lineError);
      break;
    }
    if (!applyRecord(record, base, writer) || errorObject().cod != 0)
      break;
  }

  // Not a line's fault.
  lineAt().reading = 0;
  if (writer.byt == 0)
    setError(HEX_NothingStored);
  byt = writer.byt;
  aLo = writer.aLo;
  aHi = writer.aHi;
  return errorObject().cod;
}

const TERROR_OBJECT &hErrorObject() { return errorObject(); }

bool hReachedEndRecord() { return reachedEnd(); }

int32_t hErrorLine() { return lineAt().error; }

QString hErrorText() {
  const TERROR_OBJECT &error = errorObject();
  if (lineAt().error == 0)
    return error.msg;
  return QStringLiteral("line %1: %2").arg(lineAt().error).arg(error.msg);
}
