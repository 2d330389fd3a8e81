#pragma once
// The one port, reset around every test, with a fake adapter backend
// registered and error boxes recorded instead of shown.
#include "fake_ftdi_backend.h"
#include "foundation/shell.h"
#include "foundation/tick.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/ser_obj.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

// Readable failure messages for texts and lists.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << qPrintable(text) << '"'; }

class TRecordingShell : public TShell {
public:
  void errorBox(const QString &text) override { boxes.append(text); }
  void pumpMessages() override {}
  QStringList boxes;
};

class TSerFixture : public ::testing::Test {
protected:
  void SetUp() override {
    qunsetenv("KORVANITE_VIRTUAL_ADAPTERS");
    SER_Reset();
    FTDI_RegisterBackend(backend);
    SHELL_Install(&shell);
  }
  void TearDown() override {
    SER_Reset();
    SHELL_Install(nullptr);
    SYS_SetTickSource({});
  }
  // The tool's own connection settings.
  bool openUsb(const QString &device) { return SER().serOpen(device, 0, 500000, 8, 1, 0, 100, 1, 1); }

  std::shared_ptr<TFakeBackend> backend = std::make_shared<TFakeBackend>();
  TRecordingShell shell;
};
