#include "firmware/link_hooks.h"

#include "firmware/device_check.h"
#include "firmware/firmware_selection.h"

TLinkFirmwareHooks FW_LinkHooks() { return {FW_SelectEmbedded, FW_CheckDevice, FW_UpdateCaption}; }
