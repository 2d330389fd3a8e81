#pragma once
// A higher area using a lower one: allowed.
#include "device/link_monitor.h"
