#include "device/link_identity.h"

#include "device/frame_codes.h"
#include "device/frame_protocol.h"
#include "foundation/ansi.h"
#include "foundation/bytes.h"
#include "foundation/strings.h"

#include <cmath>

namespace {
constexpr int sidLength = 28;
constexpr double msPerDay = 86400000.0;
// Far beyond any build date, well inside what QDateTime can hold.
constexpr double maxStampDays = 3.0e6;

QString takeText(QByteArray &body) { return ANSI_Decode(BYT_TakePiece(body)); }

} // namespace

void DEV_SplitSid(TDEVICE_INFO &info) {
  if (info.sid.size() != sidLength)
    return;
  info.buildID = uint16_t(STR_HexToInt(info.sid.mid(0, 4)));
  info.uniqueID = STR_HexToInt(info.sid.mid(4, 8));
  info.stp1 = STR_HexToInt(info.sid.mid(12, 8));
  info.stp2 = STR_HexToInt(info.sid.mid(20, 8));
  info.stamp = DBL_FromWords(info.stp1, info.stp2);
}

TDEVICE_INFO DEV_ParseIdentity(QByteArray body) {
  TDEVICE_INFO info;
  info.eBits = BYT_TakeLE(body, 4);
  info.eCod = int(BYT_TakeLE(body, 2));
  info.upTime = BYT_TakeLE(body, 4);
  info.opTime = BYT_TakeLE(body, 4);
  info.features = int(BYT_TakeLE(body, 2));
  info.serial = BYT_TakeLE(body, 4);
  info.vers = takeText(body);
  info.proj = takeText(body);
  info.hard = takeText(body);
  info.pcbID = takeText(body);
  info.pcbIdx = int(BYT_TakeLE(body, 2));
  info.prodY = int(BYT_TakeLE(body, 2));
  info.prodM = int(BYT_TakeLE(body, 2));
  info.featCOD = takeText(body);
  info.sid = takeText(body);
  DEV_SplitSid(info);
  return info;
}

TDEVICE_INFO DEV_ReadIdentity() {
  return DEV_ParseIdentity(DEV_Command(DEV_IdentityCode, DEV_IdentityArgument, {}));
}

QDateTime DEV_StampToDateTime(double stamp) {
  if (stamp == 0 || !std::isfinite(stamp) || std::fabs(stamp) > maxStampDays)
    return {};
  const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
  return epoch.addMSecs(qint64(std::llround(stamp * msPerDay)));
}
