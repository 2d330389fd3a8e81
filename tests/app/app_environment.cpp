// One QApplication for the whole suite, on the offscreen platform so the
// tests run without a display.
#include <QApplication>
#include <gtest/gtest.h>

namespace {
class TAppEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_app";
    static char *argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  void TearDown() override { delete app_; }

private:
  QApplication *app_ = nullptr;
};

[[maybe_unused]] const auto *registered = ::testing::AddGlobalTestEnvironment(new TAppEnvironment);
} // namespace
