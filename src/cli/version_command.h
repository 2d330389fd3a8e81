#pragma once
// korvanite-cli --version [--verbose]
#include <QTextStream>

// One line with the version; verbose: the version record of this executable
// and the versions of the libraries it runs with, as key=value lines.
int CLI_Version(QTextStream &out, bool verbose);
