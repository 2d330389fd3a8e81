#pragma once
// Data resources carried inside the executable (Qt resource system, under
// ":/raw/<name>").
#include <QByteArray>
#include <QStringList>

bool RES_Exists(const QString &name);
QByteArray RES_LoadBytes(const QString &name);
// Reads the resource as text lines (byte-order mark, else the ANSI code
// page); with no list only tells whether the resource exists.
bool RES_LoadText(const QString &name, QStringList *lines);
