// Sockets, serial ports and resources want a Qt application object; the
// suites that need one get this file from korvanite_test_suite(... QT_CORE_APP).
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {
class TQtAppEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    if (QCoreApplication::instance() == nullptr)
      app = std::make_unique<QCoreApplication>(argc, argv);
  }
  void TearDown() override { app.reset(); }

private:
  int argc = 1;
  char name[16] = "korvanite-test";
  char *argv[2] = {name, nullptr};
  std::unique_ptr<QCoreApplication> app;
};

[[maybe_unused]] auto *const environment = ::testing::AddGlobalTestEnvironment(new TQtAppEnvironment);
} // namespace
