#pragma once
// The start-up sequence that runs once the main window exists.
#include "app/app_settings.h"

#include <QStringList>

class QWidget;

// Settings, drag and drop, the firmware file beside the tool, command-line
// parameters and the programmer's set-up. Quits when started with
// parameters and AutoQuit is set.
TAppSettings SYS_Initialize(QWidget &window, const QStringList &parameters);
// Tries the firmware files below the work folder, highest name first, until
// one is taken.
void SYS_AutoLoadFirmware();
