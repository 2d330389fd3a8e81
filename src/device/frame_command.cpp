#include "device/frame_protocol.h"

#include "foundation/log.h"

QByteArray DEV_BuildRequest(uint8_t code, uint16_t argument, const QByteArray &body) {
  if (body.size() > DEV_MaxRequestBody)
    return {};
  QByteArray frame;
  frame.append(char(DEV_StartByte)).append('\0').append('\0');
  frame.append(char(argument & 0xFF)).append(char(argument >> 8));
  frame.append(body).append('\0').append(char(DEV_EndByte));
  DEV_PutLengthAndCode(frame, code);
  frame[frame.size() - 2] = char(uint8_t(0x100 - DEV_ByteSum(frame)));
  return frame;
}

QByteArray DEV_Command(uint32_t code, uint32_t argument, const QByteArray &body, int32_t timeoutMs) {
  const QByteArray request = DEV_BuildRequest(uint8_t(code & 0x3F), uint16_t(argument & 0xFFFF), body);
  if (request.isEmpty()) {
    // The length field would wrap: a frame the instrument would misread.
    LOG_Write(QString::asprintf(
        "DEV_Command: request body of %d bytes exceeds %d, code=0x%02X argument=0x%04X not sent",
        int(body.size()), DEV_MaxRequestBody, unsigned(code & 0x3F), unsigned(argument & 0xFFFF)));
    DEV().lastResult = DEV_NO_REPLY;
    return {};
  }
  return DEV_Transact(request, timeoutMs).body;
}
