#pragma once
// korvanite-cli update [--firmware FILE] [--port NAME] [--no-live]
//                      [--no-executive] [--debug]
#include <QStringList>
#include <QTextStream>

int CLI_Update(const QStringList &args, QTextStream &out, QTextStream &err);
