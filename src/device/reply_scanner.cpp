#include "device/reply_scanner.h"

#include "device/frame_protocol.h"

#include <algorithm>
#include <utility>

namespace {
uint8_t startByteOf(const QByteArray &request) {
  return request.isEmpty() ? DEV_StartByte : uint8_t(request.front());
}
} // namespace

void TReplyScanner::dropTo(qsizetype from) {
  const qsizetype start = buffer_.indexOf(char(startByteOf(request_)), from);
  buffer_.remove(0, start < 0 ? buffer_.size() : start);
  expected_ = -1;
}

bool TReplyScanner::add(const QByteArray &chunk) {
  const bool lookedAhead = std::exchange(lookAhead_, false);
  buffer_.append(chunk);
  dropTo(0);
  while (buffer_.size() >= 3) {
    const int length = DEV_AnnouncedLength(buffer_);
    const bool plausible = length >= DEV_MinReplyLength && DEV_CommandAnswers(request_, buffer_);
    if (plausible && buffer_.size() < length) {
      expected_ = length;
      return false;
    }
    // Reads ask only for what a candidate lacks, so a frame that answers
    // another command may have the rest of it still waiting.
    if (length >= DEV_MinReplyLength && buffer_.size() < length && !lookedAhead) {
      lookAhead_ = true;
      return false;
    }
    // A whole frame of a possible length stands as the result unless a
    // later candidate is accepted; shorter ones are noise.
    if (length >= DEV_MinReplyLength && buffer_.size() >= length) {
      const int result = DEV_CheckReply(request_, buffer_, length);
      if (result == DEV_OK) {
        expected_ = length;
        accepted_ = true;
        return true;
      }
      if (failure_ < 0) {
        failure_ = result;
        failedRaw_ = buffer_;
      }
    }
    dropTo(1);
  }
  // A failed whole frame with nothing behind it decides at once.
  return failure_ >= 0 && buffer_.isEmpty();
}

int TReplyScanner::missing() const {
  const qsizetype wanted = expected_ > 0 ? expected_ : DEV_MinReplyLength;
  return int(std::max<qsizetype>(wanted - buffer_.size(), 1));
}

void TReplyScanner::addSurplus(const QByteArray &bytes) {
  if (!accepted_ || bytes.isEmpty())
    return;
  buffer_.append(bytes);
  accepted_ = false;
  failure_ = DEV_CheckReply(request_, buffer_, expected_);
  failedRaw_ = buffer_;
}

int TReplyScanner::result() const {
  if (accepted_)
    return DEV_OK;
  if (failure_ >= 0)
    return failure_;
  return DEV_CheckReply(request_, buffer_, buffer_.size() >= 3 ? DEV_AnnouncedLength(buffer_) : -1);
}

QByteArray TReplyScanner::raw() const { return failure_ >= 0 && !accepted_ ? failedRaw_ : buffer_; }
