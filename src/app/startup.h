#pragma once
// The start-up sequence that runs once the main window exists.
#include <QStringList>

class TForm1;

// The window's half once the core has started: settings, languages, drag
// and drop, the firmware file beside the tool and command-line parameters.
// Quits when started with parameters and AutoQuit is set.
void SYS_Initialize(TForm1 &window, const QStringList &parameters);
