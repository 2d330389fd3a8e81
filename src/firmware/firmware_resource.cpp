#include "firmware/firmware_resource.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be called outside any namespace.
static void registerFirmwareResource() { Q_INIT_RESOURCE(firmware); }

void FW_InitResources() {
  static const bool registered = (registerFirmwareResource(), true);
  Q_UNUSED(registered);
}
