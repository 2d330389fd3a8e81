#pragma once
// Virtual adapters: the adapter protocol served by another process over
// TCP (a simulator or a test rig). Only the configured endpoints are ever
// contacted.
#include "seriallink/ftdi_adapter.h"

#include <QStringList>
#include <memory>

// The endpoint texts from the settings ([Interface] VirtualAdapters) and the
// environment (KORVANITE_VIRTUAL_ADAPTERS), each a comma-separated list.
QStringList FTDI_VirtualAdapterEndpoints();

// Null when no endpoint is configured. Unusable endpoint texts are logged
// and skipped.
std::shared_ptr<TFtdiBackend> FTDI_CreateVirtualBackend(const QStringList &endpointTexts);

// While one lives, virtual adapters get the protocol's full answer limit
// for every request and discovery asks endpoints that were slow before: a
// busy server is not a missing one. For callers that keep no window alive:
// the command line, and the check whether an adapter is really gone.
class TPatientDiscovery {
public:
  TPatientDiscovery();
  ~TPatientDiscovery();
  TPatientDiscovery(const TPatientDiscovery &) = delete;
  TPatientDiscovery &operator=(const TPatientDiscovery &) = delete;

private:
  bool was;
};

struct TVirtualAdapterInfo {
  QString serial;
  int comNumber = 0;
  QString description;
};
// "INFO <serial> <com> <description>"; false when malformed.
bool VA_ParseInfo(const QByteArray &answer, TVirtualAdapterInfo &info);
