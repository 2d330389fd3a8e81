#pragma once
// korvanite-cli update [--firmware FILE] [--port NAME]... [--all] [--report FILE]
//                      [--expect-version VERSION] [--no-downgrade] [--dry-run]
//                      [--no-live] [--no-executive] [--require-verified] [--debug]
#include <QStringList>
#include <QTextStream>

int CLI_Update(const QStringList &args, QTextStream &out, QTextStream &err);
