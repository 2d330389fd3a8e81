#pragma once
// korvanite-cli hex FILE --info: what a firmware file holds and whether an
// update would write it, without an instrument.
#include <QStringList>
#include <QTextStream>

// lines: the file's text. Returns the exit status: a failure when an update
// would refuse the file, with the update's code and message.
int CLI_HexInfo(const QStringList &lines, QTextStream &out, QTextStream &err);
