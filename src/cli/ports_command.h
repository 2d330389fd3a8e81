#pragma once
// korvanite-cli ports
#include <QStringList>
#include <QTextStream>

int CLI_Ports(const QStringList &args, QTextStream &out, QTextStream &err);
