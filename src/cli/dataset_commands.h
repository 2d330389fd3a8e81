#pragma once
// korvanite-cli params | export | import: the Dataset menu's jobs on the
// same core code, against the instrument on --port NAME (default: the
// adapter described "TMV-480Z").
#include <QStringList>
#include <QTextStream>

int CLI_Params(const QStringList &args, QTextStream &out, QTextStream &err);
int CLI_Export(const QStringList &args, QTextStream &out, QTextStream &err);
int CLI_Import(const QStringList &args, QTextStream &out, QTextStream &err);
