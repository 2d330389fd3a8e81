#pragma once
// One client connection of the virtual adapter protocol: a request line in,
// one answer line out. Kept apart from the sockets so the server is glue.
#include "sim_adapter.h"

#include <QByteArray>
#include <QString>

struct SimAnswer {
  QByteArray line; // without the line end; empty with dropConnection
  bool closeAfter = false;
  bool dropConnection = false; // the adapter is gone: no answer at all
  bool silent = false;         // the adapter hangs: no answer, connection kept
};

struct SimAdapterName {
  QString serial = QStringLiteral("SIM48001");
  int comNumber = 0;
  QString description = QStringLiteral("TMV-480Z");
};

class SimSession {
public:
  SimSession(SimAdapter &adapter, const SimAdapterName &name) : adapter_(adapter), name_(name) {}
  ~SimSession() { release(); }
  SimSession(const SimSession &) = delete;
  SimSession &operator=(const SimSession &) = delete;

  SimAnswer handle(const QByteArray &requestLine);
  // The connection ended: give up the claim.
  void release();

private:
  SimAnswer handleClaimed(const QByteArray &verb, const QList<QByteArray> &args);

  SimAdapter &adapter_;
  SimAdapterName name_;
  bool claimed_ = false;
  int generation_ = 0;
};
