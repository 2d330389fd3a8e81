#pragma once
// Every candidate port as discovery sees it, with whether this user can
// open it and why not. Run it while the tool holds no port: it opens each
// free adapter once to find out.
#include "seriallink/adapter_access_linux.h"

#include <QString>
#include <vector>

enum class TPortBlock {
  None,
  InUse,         // another program holds it
  NoPermission,  // the device node is not this user's to open
  NotDetachable, // the kernel's serial driver keeps it
  NotListed,     // on the USB bus, but no backend reaches it
  NotAnswering,  // reached, but it does not answer: a frozen adapter or server
  OpenFailed,
};

struct TPortCandidate {
  QString name; // what the tool opens it by
  QString serial;
  QString description;
  QString backend; // the backend that lists it, "system" for a system serial port
  QString node;    // the device node, empty for an adapter without one
  bool canOpen = false;
  TPortBlock block = TPortBlock::None;
  QString whyNot;
  int latencyMs = -1; // -1 when it cannot be read
};

// FTDI devices of every backend and the system's serial ports in discovery's
// order, then FTDI devices on the USB bus that no backend lists.
std::vector<TPortCandidate> PORT_Survey(const TAccessEnvironment &env);
