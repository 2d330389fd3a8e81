#include "device/frame_protocol.h"

bool DEV_CommandAnswers(const QByteArray &request, const QByteArray &reply) {
  const uint8_t requestField = request.size() > 2 ? uint8_t(request[2]) : 0;
  return reply.size() > 2 && ((uint8_t(reply[2]) ^ requestField ^ 0x20) & 0x3F) == 0;
}

int DEV_CheckReply(const QByteArray &request, const QByteArray &reply, int expectedLength) {
  if (reply.isEmpty())
    return DEV_NO_REPLY;
  const uint8_t start = request.isEmpty() ? DEV_StartByte : uint8_t(request.front());
  const uint8_t end = request.isEmpty() ? DEV_EndByte : uint8_t(request.back());
  if (uint8_t(reply.front()) != start)
    return DEV_BAD_START;
  if (reply.size() != expectedLength)
    return DEV_BAD_LENGTH;
  if (uint8_t(reply.back()) != end)
    return DEV_BAD_END;
  if (!DEV_CommandAnswers(request, reply))
    return DEV_BAD_COMMAND;
  if (DEV_ByteSum(reply) != 0)
    return DEV_BAD_CHECKSUM;
  return DEV_OK;
}
