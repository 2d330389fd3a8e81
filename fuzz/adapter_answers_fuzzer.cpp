// Answer lines of a virtual adapter server, as the client takes them apart:
// identity, hex data and whole answers of a scripted server.
#include "seriallink/virtual_adapter_backend.h"
#include "seriallink/virtual_adapter_link.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray line(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  TVirtualAdapterInfo info;
  if (VA_ParseInfo(line, info) && (info.serial.isEmpty() || info.serial.size() > 15 || info.comNumber < 0))
    abort();
  QByteArray bytes;
  if (VA_HexToBytes(line, bytes) && bytes.size() * 2 != line.size())
    abort();
  TVirtualEndpoint endpoint;
  VA_ParseEndpoint(QString::fromLatin1(line), endpoint);
  return 0;
}
