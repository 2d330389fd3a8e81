#include "device/panel_status.h"

#include "foundation/bytes.h"

namespace {
// Offsets 4 to 9 and 11 to 13 are not used.
constexpr int unusedBeforeLed = 6;
constexpr int unusedAfterLed = 3;
// The counters before the operating time: 1, 4, 2, 2, 2, 2, 2, 4 and 4 bytes.
constexpr int unusedCounterBytes = 23;
constexpr int operatingTimeBytes = 4;
} // namespace

std::optional<TPanelStatus> PANEL_ReadStatus(QByteArray reply) {
  if (reply.size() < 4 || BYT_TakeLE(reply, 4) != PANEL_StatusMagic)
    return std::nullopt;
  TPanelStatus status;
  BYT_Take(reply, unusedBeforeLed);
  status.sysLed = uint8_t(BYT_TakeLE(reply, 1));
  BYT_Take(reply, unusedAfterLed);
  status.outlineBits = uint8_t(BYT_TakeLE(reply, 1));
  status.alertBits = uint8_t(BYT_TakeLE(reply, 1));
  const QByteArray states = BYT_TakePiece(reply);
  for (int n = 0; n < KEY_Count && n < states.size(); ++n)
    status.keyStates[size_t(n)] = uint8_t(states[n]);
  QByteArray counters = BYT_TakePiece(reply);
  if (counters.size() >= unusedCounterBytes + operatingTimeBytes) {
    BYT_Take(counters, unusedCounterBytes);
    status.operatingSeconds = BYT_TakeLE(counters, operatingTimeBytes);
  }
  return status;
}
