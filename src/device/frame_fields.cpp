#include "device/frame_protocol.h"

void DEV_PutLengthAndCode(QByteArray &frame, uint8_t code) {
  const int length = int(frame.size());
  frame[1] = char(length & 0xFF);
  frame[2] = char((code & 0x3F) | ((length >> 2) & 0xC0));
}

int DEV_AnnouncedLength(const QByteArray &frame) {
  if (frame.size() < 3)
    return -1;
  return (uint8_t(frame[2]) & 0xC0) * 4 + uint8_t(frame[1]);
}

uint8_t DEV_ByteSum(const QByteArray &bytes) {
  unsigned sum = 0;
  for (char b : bytes)
    sum += uint8_t(b);
  return uint8_t(sum);
}
