#pragma once
// The tool's own view of a protocol log, for a desktop that has no program
// for it.
#include <QString>

class QWidget;

// A window beside main, read-only, closed by the user.
void DLG_ShowLog(QWidget *main, const QString &path);
