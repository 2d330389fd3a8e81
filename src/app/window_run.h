#pragma once
// The window front end after the application object exists: one instance
// per user, the core start, the main window and its start-up sequence, then
// the message loop. Returns the process's exit code.
int APP_RunWindow();
