#include "foundation/shell.h"

#include "foundation/foundation_state.h"
#include "foundation/log.h"

#include <QCoreApplication>
#include <cstdio>

void TShell::pumpMessages() {
  if (QCoreApplication::instance() != nullptr)
    QCoreApplication::processEvents();
}

// The port layer's boxes name its internal calls; without a window only
// the log keeps them, and the front end says what failed in its words.
void TShell::errorBox(const QString &text) { LOG_Write(QStringLiteral("errorBox=<%1>").arg(text)); }

void TShell::infoBox(const QString &text) { std::fprintf(stdout, "%s\n", qPrintable(text)); }

bool TShell::selectFile(const QString &, const QString &, const QString &, QString &) { return false; }

void TShell::jobLine(const QString &) {}
void TShell::jobResult(const QString &text, bool) { jobLine(text); }

void TShell::jobUnproven(const QString &text) { jobLine(text); }
void TShell::busyChanged(TBusyPhase) {}
void TShell::startRefused(const QString &text) { LOG_Write(text); }
void TShell::pollStop() {}
void TShell::stopRequested() {}
void TShell::progressChanged(int, int) {}
void TShell::playSound(int) {}
void TShell::rememberFile(const QString &) {}
void TShell::panelChanged() {}
void TShell::quit() {}

TShell &SHELL() {
  static TShell headless;
  TShell *installed = FOUNDATION().shell;
  return installed != nullptr ? *installed : headless;
}

void SHELL_Install(TShell *shell) { FOUNDATION().shell = shell; }
