#pragma once
// The tool's port opened on a simulated adapter inside the test process.
// The tick is the simulator's manual clock: a read time-out moves it, so
// time-outs pass without real waiting and elapsed times are exact.
#include "device/frame_protocol.h"
#include "foundation/log.h"
#include "foundation/tick.h"
#include "inproc/sim_inproc_backend.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/ser_obj.h"
#include "sim_adapter.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The log as lines, without the header and the byte-order mark.
inline QStringList DEV_TestLogLines() {
  QFile file(LOG_FileName());
  if (!file.open(QIODevice::ReadOnly))
    return {};
  const QByteArray bytes = file.readAll().mid(2);
  const QString text =
      QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
  return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1);
}

class TDeviceLinkFixture : public ::testing::Test {
protected:
  static constexpr int64_t clockStart = 100000;

  void SetUp() override {
    qunsetenv("KORVANITE_VIRTUAL_ADAPTERS");
    SER_Reset();
    DEV_ResetState();
    ASSERT_TRUE(logDir.isValid());
    LOG_SetFileName(logDir.filePath(QStringLiteral("protocol.log")));
    backend->add(adapter);
    FTDI_RegisterBackend(backend);
    SYS_SetTickSource([clock = clock] { return uint32_t(clock->nowMs()); });
    ASSERT_TRUE(SER().serOpen(QStringLiteral("USB:[SIM48001] TMV-480Z"), 0, 500000, 8, 1, 0,
                              DEV_LinkReadTimeoutMs, 1, 1));
  }
  void TearDown() override {
    SER_Reset();
    SYS_SetTickSource({});
    LOG_SetFileName({});
    DEV_ResetState();
  }

  SimInstrument &instrument() { return adapter->instrument(); }
  int64_t elapsedMs() const { return clock->nowMs() - clockStart; }

  QTemporaryDir logDir;
  std::shared_ptr<SimClock> clock = SimClock::manual(clockStart);
  std::shared_ptr<SimAdapter> adapter = std::make_shared<SimAdapter>(clock);
  std::shared_ptr<SimInprocBackend> backend = std::make_shared<SimInprocBackend>();
};
