#pragma once
// Real FTDI adapters through libftdi1. The kernel's serial driver is
// detached only while the tool holds a device and handed back on close.
#include "seriallink/ftdi_adapter.h"

#include <memory>

std::shared_ptr<TFtdiBackend> FTDI_CreateLibftdiBackend();
