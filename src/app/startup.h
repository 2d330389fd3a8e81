#pragma once
// The start-up sequence that runs once the main window exists.
#include "app/app_settings.h"

#include <QStringList>

class QWidget;

// The window's half once the core has started: settings, drag and drop,
// the firmware file beside the tool and command-line parameters. Quits
// when started with parameters and AutoQuit is set.
TAppSettings SYS_Initialize(QWidget &window, const QStringList &parameters);
