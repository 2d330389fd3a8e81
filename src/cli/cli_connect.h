#pragma once
// The instrument reached from the command line as the window reaches it.
#include <QString>
#include <QTextStream>

// With a shell installed: the link supervisor set up, then the instrument on
// port (empty: the adapter described "TMV-480Z") connected. False, with a
// message on err, when the port does not open; an instrument that does not
// answer is left to the job, and so is a stop asked meanwhile: true at
// once, the job ends at its first stop point.
bool CLI_ConnectInstrument(const QString &port, QTextStream &err);
void CLI_Disconnect();
