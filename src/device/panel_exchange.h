#pragma once
// One tick of the front-panel mirror while the instrument is present:
// reads the display and the status, sends the held keys, updates PANEL()
// and tells the shell.
void PANEL_Exchange();
