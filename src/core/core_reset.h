#pragma once
// Back to the state before any start, in every core area (tests).
void CORE_ResetForTests();
