// What an adapter delivers after a request, through the whole transaction
// loop: the reply check resynchronises on noise, ends by its deadline on a
// manual clock, and accepts only a reply that checks against the request.
// The scanner alone accepts the same reply whether the bytes it needed come
// at once or singly; a failure's code may differ, as bytes behind a frame in
// the same read make it a wrong length by design.
#include "device/frame_protocol.h"
#include "device/reply_scanner.h"
#include "foundation/tick.h"
#include "seriallink/fake_ftdi_backend.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/ser_obj.h"

#include <cstdlib>

namespace {
constexpr uint8_t linkCheckCode = 0x2E;

std::shared_ptr<TFakeDevice> openFakePort() {
  static auto backend = std::make_shared<TFakeBackend>();
  static std::shared_ptr<TFakeDevice> device =
      backend->add(QStringLiteral("FUZZ0001"), QStringLiteral("TMV-480Z"));
  static bool opened = [] {
    FTDI_RegisterBackend(backend);
    // Every look at the clock moves it on, so deadlines pass without waiting.
    SYS_SetTickSource([] {
      static uint32_t now = 1000;
      return now += 7;
    });
    return SER().serOpen(QStringLiteral("USB:[FUZZ0001] TMV-480Z"), 0, 500000, 8, 1, 0, DEV_LinkReadTimeoutMs,
                         1, 1);
  }();
  return opened ? device : nullptr;
}

// One read as the transaction loop takes it: a scanner that wants the
// waiting bytes gets them next, here none.
bool read(TReplyScanner &scanner, const QByteArray &chunk) {
  const bool decided = scanner.add(chunk);
  return decided || (scanner.wantsWaitingBytes() && scanner.add({}));
}

// Feeds bytes singly until the scanner decides; the bytes it took.
qsizetype takenSingly(TReplyScanner &scanner, const QByteArray &bytes) {
  for (qsizetype i = 0; i < bytes.size(); ++i)
    if (read(scanner, bytes.mid(i, 1)))
      return i + 1;
  return bytes.size();
}

bool sameAcceptance(const QByteArray &request, const QByteArray &bytes) {
  TReplyScanner singly(request);
  TReplyScanner atOnce(request);
  read(atOnce, bytes.left(takenSingly(singly, bytes)));
  if ((singly.result() == DEV_OK) != (atOnce.result() == DEV_OK))
    return false;
  return singly.result() != DEV_OK || singly.raw() == atOnce.raw();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const QByteArray request = DEV_BuildRequest(linkCheckCode, 0, {});
  if (!sameAcceptance(request, bytes))
    abort();

  const std::shared_ptr<TFakeDevice> device = openFakePort();
  if (!device)
    abort();
  device->incoming = bytes;
  DEV().frameLogging = size % 2 == 0;
  const TDevTransaction done = DEV_Transact(request);
  if (done.result < DEV_OK || done.result > DEV_BAD_CHECKSUM)
    abort();
  if (done.result == DEV_OK && (!bytes.contains(done.body) || done.raw.isEmpty()))
    abort();
  if (done.result != DEV_OK && !done.body.isEmpty())
    abort();
  return 0;
}
