#pragma once
// The instrument reached from the command line as the window reaches it,
// in bounded time: a frozen adapter or a silent instrument ends the wait
// within seconds, with a code that names it.
#include <QString>
#include <QTextStream>

// How long a command waits for the instrument's firmware to answer once
// the adapter is open (a running instrument answers the first link check).
constexpr int CLI_InstrumentWaitMs = 3000;

// Why no adapter could be had for a command.
struct TCliPortProblem {
  int code = 0; // 717 no adapter or the port did not open, 953 the adapter does not answer
  QString message;
};
// port: the one that did not open, empty when none was found. Says why on
// err: the adapters that did not answer, or why the port cannot be opened
// and which exist.
TCliPortProblem CLI_PortProblem(const QString &port, QTextStream &err);
// False when the adapter of port was reached but left its last request
// unanswered: it is not tried again in this command.
bool CLI_AdapterAnswers(const QString &port);

struct TCliLink {
  bool open = false;      // the adapter is open
  bool answering = false; // the instrument's firmware answers
  int code = 0;           // when either is not: 717, 953, or 954 (the instrument does not answer)
  QString message;
};

// With a shell installed: the link supervisor set up, then the instrument on
// port (empty: the configured device, else the adapter described
// "TMV-480Z") connected, waiting at most CLI_InstrumentWaitMs for it to
// answer; why not is said on err. A stop asked meanwhile ends the wait: the link is returned as it
// stands, open and answering, and the job ends at its first stop point.
TCliLink CLI_ConnectInstrument(const QString &port, QTextStream &err);
void CLI_Disconnect();
