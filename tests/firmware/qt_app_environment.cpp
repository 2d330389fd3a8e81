// Sockets and serial ports want a Qt application object.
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
  char name[16] = "test_firmware";
  char *argv[2] = {name, nullptr};
  std::unique_ptr<QCoreApplication> app;
};

[[maybe_unused]] auto *const environment = ::testing::AddGlobalTestEnvironment(new TQtAppEnvironment);
} // namespace
