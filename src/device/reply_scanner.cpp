#include "device/reply_scanner.h"

#include "device/frame_protocol.h"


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
  buffer_.append(chunk);
  dropTo(0);
  while (buffer_.size() >= 3) {
    const int length = DEV_AnnouncedLength(buffer_);
    const bool plausible = length >= DEV_MinReplyLength && DEV_CommandAnswers(request_, buffer_);
    if (plausible && buffer_.size() < length) {
      expected_ = length;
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

int TReplyScanner::result() const {
  if (accepted_)
    return DEV_OK;
  if (failure_ >= 0)
    return failure_;
  return DEV_CheckReply(request_, buffer_, buffer_.size() >= 3 ? DEV_AnnouncedLength(buffer_) : -1);
}

QByteArray TReplyScanner::raw() const { return failure_ >= 0 && !accepted_ ? failedRaw_ : buffer_; }
