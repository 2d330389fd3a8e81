#pragma once
// korvanite-cli read --out FILE [--port NAME] [--with-executive] [--load-executive] [--debug]
#include <QStringList>
#include <QTextStream>

int CLI_Read(const QStringList &args, QTextStream &out, QTextStream &err);
