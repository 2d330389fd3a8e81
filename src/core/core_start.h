#pragma once
// One start of the headless core for every front end, so the window and
// each korvanite-cli command use the same settings file, folders and log.
#include <QString>

enum class TCoreFrontEnd { Window, CommandLine };

// Facts and log, the settings file and its configured device, the port's
// trace file and the programmer's set-up. The window owns the temporary
// folder and starts a fresh log; a command line leaves the folder alone
// (a window may be running) and appends to its log. A command line also
// selects the firmware here; the window's link supervisor does that when
// its monitors start, and the window then calls SYS_AutoLoadFirmware.
void CORE_Start(TCoreFrontEnd frontEnd, const QString &exePath = {});
// The dataset jobs and the file import joined both ways: the import hands
// parameter lists to the dataset import, which reads files through it.
void CORE_ConnectDataset();
// Tries the firmware files below the work folder, highest name first, until
// one is taken.
void SYS_AutoLoadFirmware();
