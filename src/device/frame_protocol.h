#pragma once
// The checked frame exchange with the instrument's running firmware: one
// request, one reply, over the tool's single serial link.
#include <QByteArray>
#include <cstdint>
#include <optional>

// Result codes of one transaction, checked in this order.
enum TDevResult : int {
  DEV_OK = 0,
  DEV_NO_REPLY = 1,
  DEV_BAD_START = 2,
  DEV_BAD_LENGTH = 3,
  DEV_BAD_END = 4,
  DEV_BAD_COMMAND = 5,
  DEV_BAD_CHECKSUM = 6,
};

constexpr uint8_t DEV_StartByte = 0xF5;
constexpr uint8_t DEV_EndByte = 0xF8;
// The 10-bit length field bounds a frame to 1023 bytes: seven of framing
// and argument leave 1016 for a request body.
constexpr int DEV_MaxFrameLength = 1023;
constexpr int DEV_MaxRequestBody = DEV_MaxFrameLength - 7;
constexpr uint32_t DEV_DefaultTimeoutMs = 500;
constexpr uint32_t DEV_MsPerReplyByte = 5;
// The link's read time-out as the connection sets it. A transaction
// shortens it to wait on the adapter in slices and puts it back afterwards.
constexpr int32_t DEV_LinkReadTimeoutMs = 250;

// The frame protocol's state, one per process.
struct TDevState {
  // Result of the most recent transaction.
  int lastResult = DEV_NO_REPLY;
  // Log request, reply and accepted body of every transaction.
  bool frameLogging = false;
  // The port's use count at the end of the last transaction that ended
  // clean, nothing behind its reply; unset after any other end.
  std::optional<uint32_t> quietAtPortUse;
};

TDevState &DEV();
// Back to the start-up state (tests).
void DEV_ResetState();

struct TDevTransaction {
  int result = DEV_NO_REPLY;
  QByteArray body; // the reply's frame data when result is 0, else empty
  QByteArray raw;  // everything collected after resynchronisation
};

// The frame fields, in one place for requests and replies. Bytes 1 and 2
// hold the frame length's low 8 bits, then the command in bits 0-5 and the
// length's bits 8-9 in bits 6-7; all bytes of a frame sum to 0 mod 256.
void DEV_PutLengthAndCode(QByteArray &frame, uint8_t code);
// -1 while fewer than three bytes are in.
int DEV_AnnouncedLength(const QByteArray &frame);
uint8_t DEV_ByteSum(const QByteArray &bytes);

// The request frame, or empty when the body does not fit into one.
QByteArray DEV_BuildRequest(uint8_t code, uint16_t argument, const QByteArray &body);
// The reply's command field is the request's with bit 5 inverted.
bool DEV_CommandAnswers(const QByteArray &request, const QByteArray &reply);
// The shortest reply: start, length, command, checksum and end.
constexpr int DEV_MinReplyLength = 5;
// Checks a collected reply against its request; expectedLength is the
// length the reply announced (-1 when fewer than three bytes came).
int DEV_CheckReply(const QByteArray &request, const QByteArray &reply, int expectedLength);

// The time-out of one transaction: the default, that many ms, or send only
// (no reply awaited, result 0).
constexpr int32_t DEV_DefaultTimeout = 0;
constexpr int32_t DEV_SendOnly = -1;
// Sends a ready-made frame, collects and checks the reply.
TDevTransaction DEV_Transact(const QByteArray &request, int32_t timeoutMs = DEV_DefaultTimeout);
// Frames and sends a request; the reply body, empty unless DEV().lastResult
// is 0. A body over DEV_MaxRequestBody is refused (logged, nothing sent).
QByteArray DEV_Command(uint32_t code, uint32_t argument, const QByteArray &body,
                       int32_t timeoutMs = DEV_DefaultTimeout);
