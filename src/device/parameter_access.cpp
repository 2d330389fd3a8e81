#include "device/parameter_access.h"

#include "device/frame_codes.h"
#include "device/frame_protocol.h"
#include "foundation/bytes.h"

int PRM_Count() {
  QByteArray reply = DEV_Command(DEV_ParameterCode, DEV_DescriptorArgument, BYT_FromLE(2, DEV_CountRequest));
  return int(BYT_TakeLE(reply, 2));
}

TPRM_DATA PRM_ReadByCode(int code) {
  QByteArray reply = PRM_ReadDescriptors(code, 1);
  return PRM_ParseDescriptor(reply);
}

QByteArray PRM_ReadDescriptors(int first, int count) {
  QByteArray body = BYT_FromLE(2, uint32_t(first));
  BYT_AppendLE(body, 2, uint32_t(count));
  return DEV_Command(DEV_ParameterCode, DEV_DescriptorArgument, body);
}

int32_t PRM_ReadValue(int code) {
  QByteArray reply = DEV_Command(DEV_ParameterCode, DEV_ReadValueArgument, BYT_FromLE(2, uint32_t(code)));
  return BYT_TakeSignedLE(reply, 4);
}

bool PRM_WriteValue(int code, int32_t value, bool flag) {
  QByteArray body = BYT_FromLE(2, uint32_t(code));
  BYT_AppendLE(body, 4, uint32_t(value));
  body.append(char(flag ? 1 : 0));
  QByteArray reply = DEV_Command(DEV_ParameterCode, DEV_WriteValueArgument, body);
  return reply.size() >= 4 && BYT_TakeSignedLE(reply, 4) == value;
}

bool PRM_EndImport() {
  DEV_Command(DEV_EndImportCode, DEV_EndImportArgument, QByteArray("\x01\x00", 2));
  return DEV().lastResult == DEV_OK;
}
