#pragma once
// The instrument's side of the checked frame: reading requests out of the
// byte stream from the host and building replies.
#include <QByteArray>
#include <cstdint>
#include <vector>

constexpr uint8_t SimFrameStart = 0xF5;
constexpr uint8_t SimFrameEnd = 0xF8;
constexpr int SimFrameMaxLength = 1023;

struct SimRequest {
  uint8_t code = 0;
  uint16_t argument = 0;
  QByteArray body;
  QByteArray raw;
};

// Collects bytes from the host and hands out every complete, valid request.
// Bytes before a start byte and frames that fail a check are skipped one
// byte at a time, so a good frame behind garbage is still found.
class SimFrameReader {
public:
  std::vector<SimRequest> feed(const QByteArray &bytes);
  int rejected() const { return rejected_; }
  void clear() { pending_.clear(); }

private:
  QByteArray pending_;
  int rejected_ = 0;
};

// A reply frame: the request's code with bit 5 inverted, or unchanged when
// keepCommandBit is set (a fault the simulator can inject).
QByteArray SIM_BuildReply(uint8_t requestCode, const QByteArray &body, bool keepCommandBit = false);
// A request frame, for the simulator's own tests and tools.
QByteArray SIM_BuildRequest(uint8_t code, uint16_t argument, const QByteArray &body);
