#pragma once
// korvanite-cli doctor
#include <QStringList>
#include <QTextStream>

int CLI_Doctor(const QStringList &args, QTextStream &out, QTextStream &err);
