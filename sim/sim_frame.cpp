#include "sim_frame.h"

namespace {
constexpr int requestMinLength = 7;

uint8_t byteSum(const QByteArray &bytes) {
  unsigned sum = 0;
  for (char b : bytes)
    sum += uint8_t(b);
  return uint8_t(sum);
}

int announcedLength(const QByteArray &frame) { return (uint8_t(frame[2]) & 0xC0) * 4 + uint8_t(frame[1]); }

// Frame with a code field; the length and checksum are filled in here.
QByteArray finishFrame(uint8_t code, const QByteArray &data) {
  QByteArray frame;
  frame.append(char(SimFrameStart))
      .append('\0')
      .append('\0')
      .append(data)
      .append('\0')
      .append(char(SimFrameEnd));
  const int length = int(frame.size());
  frame[1] = char(length & 0xFF);
  frame[2] = char((code & 0x3F) | ((length >> 2) & 0xC0));
  frame[length - 2] = char(uint8_t(0x100 - byteSum(frame)));
  return frame;
}
} // namespace

std::vector<SimRequest> SimFrameReader::feed(const QByteArray &bytes) {
  pending_.append(bytes);
  std::vector<SimRequest> requests;
  while (!pending_.isEmpty()) {
    const qsizetype start = pending_.indexOf(char(SimFrameStart));
    if (start < 0) {
      pending_.clear();
      break;
    }
    pending_.remove(0, start);
    if (pending_.size() < 3)
      break;
    const int length = announcedLength(pending_);
    const bool plausible = length >= requestMinLength;
    if (plausible && pending_.size() < length)
      break;
    const QByteArray frame = pending_.left(length);
    if (!plausible || uint8_t(frame[length - 1]) != SimFrameEnd || byteSum(frame) != 0) {
      ++rejected_;
      pending_.remove(0, 1);
      continue;
    }
    SimRequest request;
    request.code = uint8_t(frame[2]) & 0x3F;
    request.argument = uint16_t(uint8_t(frame[3]) | (uint8_t(frame[4]) << 8));
    request.body = frame.mid(5, length - requestMinLength);
    request.raw = frame;
    requests.push_back(request);
    pending_.remove(0, length);
  }
  return requests;
}

QByteArray SIM_BuildReply(uint8_t requestCode, const QByteArray &body, bool keepCommandBit) {
  const uint8_t code = keepCommandBit ? requestCode : uint8_t(requestCode ^ 0x20);
  return finishFrame(code, body);
}

QByteArray SIM_BuildRequest(uint8_t code, uint16_t argument, const QByteArray &body) {
  QByteArray data;
  data.append(char(argument & 0xFF)).append(char(argument >> 8)).append(body);
  return finishFrame(code, data);
}
