#pragma once
// Accelerator letters for one menu level: each caption gets the first of
// its letters that no caption before it took. Separators ("-") stay as
// they are, as do captions that already carry one.
#include <QStringList>

QStringList MENU_AutoHotKeys(const QStringList &captions);
