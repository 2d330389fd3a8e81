#pragma once
// Real FTDI adapters through libftdi1. The kernel's serial driver is
// detached only while the tool holds a device and handed back on close.
#include "seriallink/ftdi_adapter.h"

#include <QString>
#include <memory>

std::shared_ptr<TFtdiBackend> FTDI_CreateLibftdiBackend();

// The version of the libftdi1 the tool runs with, e.g. "1.5".
QString FTDI_LibftdiVersionText();
