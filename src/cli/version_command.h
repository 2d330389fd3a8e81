#pragma once
// korvanite-cli --version
#include <QTextStream>

int CLI_Version(QTextStream &out);
