#include "sim_identity.h"

#include "foundation/bytes.h"

QByteArray SIM_EncodeIdentity(const SimIdentity &identity) {
  QByteArray body;
  BYT_AppendLE(body, 4, identity.eBits);
  BYT_AppendLE(body, 2, identity.eCod);
  BYT_AppendLE(body, 4, identity.upTime);
  BYT_AppendLE(body, 4, identity.opTime);
  BYT_AppendLE(body, 2, identity.features);
  BYT_AppendLE(body, 4, identity.serial);
  for (const QString *text : {&identity.vers, &identity.proj, &identity.hard, &identity.pcbID})
    BYT_AppendPiece(body, text->toLatin1());
  BYT_AppendLE(body, 2, identity.pcbIdx);
  BYT_AppendLE(body, 2, identity.prodY);
  BYT_AppendLE(body, 2, identity.prodM);
  BYT_AppendPiece(body, identity.featCOD.toLatin1());
  BYT_AppendPiece(body, identity.sid.toLatin1());
  return body;
}
