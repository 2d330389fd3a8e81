#pragma once
// korvanite-cli identify [--port NAME]
#include <QStringList>
#include <QTextStream>

int CLI_Identify(const QStringList &args, QTextStream &out, QTextStream &err);
