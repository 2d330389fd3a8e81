#pragma once
// korvanite-cli verify [--firmware FILE] [--port NAME] [--version-only] [--report FILE]
//                      [--no-executive] [--debug]
#include <QStringList>
#include <QTextStream>

int CLI_Verify(const QStringList &args, QTextStream &out, QTextStream &err);
