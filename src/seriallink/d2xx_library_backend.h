#pragma once
// The adapter maker's own driver library, where it is installed. It is
// loaded at run time from the system library folders only and is never
// needed to build or run the tool.
#include "seriallink/ftdi_adapter.h"

#include <QStringList>
#include <memory>

// Absolute paths tried in order; a name without a folder is never used, so
// neither LD_LIBRARY_PATH nor the working folder can redirect the load.
QStringList FTDI_D2xxLibraryPaths();

// Null when the library is not installed or lacks a needed function.
std::shared_ptr<TFtdiBackend> FTDI_CreateD2xxLibraryBackend();
