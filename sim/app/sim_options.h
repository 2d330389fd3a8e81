#pragma once
// Command line of the standalone simulator.
#include "sim_identity.h"
#include "sim_session.h"

#include <QString>
#include <QStringList>

struct SimOptions {
  quint16 port = 0;
  bool pty = false;
  SimAdapterName name;
  SimIdentity identity;
  QString firmwareFile; // HEX image whose identity block gives version and SID
  QString pic;          // PIC24 behind the CBUS pins: "EP512", "HJ128" or empty
  bool executive = false;
  bool blank = false;  // flash erased: no firmware runs
  bool timing = false; // wire, latency and flash times modelled
};

// False with a message (the help text for --help) in message.
bool SIM_ParseOptions(const QStringList &arguments, SimOptions &options, QString &message, bool &helpAsked);
