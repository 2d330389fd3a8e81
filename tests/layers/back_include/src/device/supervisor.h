#pragma once
// A lower area reaching up: the layer check must name this file.
#include "device/link_monitor.h"
#include "firmware/firmware_selection.h"
#include "foundation/log.h"
