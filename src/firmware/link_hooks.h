#pragma once
// The firmware area's part in the link supervisor: select the embedded
// image when the port monitor starts, check a newly answering instrument,
// and word the update button.
#include "device/link_supervisor.h"

TLinkFirmwareHooks FW_LinkHooks();
