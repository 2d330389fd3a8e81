#pragma once
// Real FTDI adapters through libftdi1. The kernel's serial driver is
// detached only while the tool holds a device and handed back on close.
#include "seriallink/ftdi_adapter.h"

#include <QString>
#include <cstdint>
#include <memory>

std::shared_ptr<TFtdiBackend> FTDI_CreateLibftdiBackend();

// Round trips waited for on libftdi adapters since the start: each CBUS
// change or pin read waited for alone, or each window of queued changes
// ([Interface] QueuedCbus) waited for together.
uint64_t FTDI_LibftdiRoundTrips();
// The window adapters opened from now on take instead of the setting's;
// -1 goes back to the setting. For a measurement of both ways.
void FTDI_OverrideQueuedCbus(int window);

// The version of the libftdi1 the tool runs with, e.g. "1.5".
QString FTDI_LibftdiVersionText();
