#pragma once
// The foundation's process state in one place, so tests can reset it.
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>

class TShell;

struct TFoundationState {
  std::function<uint32_t()> tickSource; // empty: the system clock
  TShell *shell = nullptr;              // nullptr: the headless shell
  QSet<QString> unwritableSettings;     // settings files already reported
};

TFoundationState &FOUNDATION();
void FOUNDATION_ResetForTests();
