#pragma once
// korvanite-cli update --all (or --port given more than once): one child
// run of korvanite-cli update per adapter, side by side, each with a port
// and a report of its own, so one adapter's failure or unplug never stops
// another; a status line per adapter on a terminal, a result line per
// adapter at the end.
#include <QStringList>
#include <QTextStream>

// args: update's arguments as given; ports: empty for every adapter
// described "TMV-480Z".
int CLI_UpdateAll(const QStringList &args, const QStringList &ports, QTextStream &out, QTextStream &err);
