#include "firmware/firmware_resource.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be called outside any namespace.
static void registerFirmwareResource() { Q_INIT_RESOURCE(firmware); }

void FW_InitResources() {
  static const bool registered = (registerFirmwareResource(), true);
  Q_UNUSED(registered);
}

bool FW_EmbeddedFirmwareIsTestImage() { return KORVANITE_TEST_FIRMWARE != 0; }

bool FW_EmbeddedExecutiveIsTestImage() { return KORVANITE_TEST_EXECUTIVE != 0; }
