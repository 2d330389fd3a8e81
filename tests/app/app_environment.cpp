// One QApplication for the whole suite, on the offscreen platform so the
// tests run without a display; the logs that start-ups and closes keep go
// to a state folder of the suite's own, not the user's.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class TAppEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_STATE_HOME", state_.path().toLocal8Bit());
    static int argc = 1;
    static char name[] = "test_app";
    static char *argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  void TearDown() override { delete app_; }

private:
  QApplication *app_ = nullptr;
  QTemporaryDir state_;
};

[[maybe_unused]] const auto *registered = ::testing::AddGlobalTestEnvironment(new TAppEnvironment);
} // namespace
