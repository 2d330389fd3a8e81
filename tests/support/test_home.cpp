// Every test process runs with a HOME and XDG folders of its own, made
// before its first test and removed after its last: no test reads or writes
// the developer's settings, logs or production record
// (~/.local/state/Korvanite/updates.jsonl), and tests that run side by side
// (ctest -j) never share one. Programs a test starts inherit them. A test
// that needs other folders still sets them itself. korvanite_test_suite adds
// this file to every suite.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
class TTestHome : public ::testing::Environment {
public:
  void SetUp() override {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/korvanite-home-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
      GTEST_FAIL() << "no folder for the test's HOME under " << pattern;
    home = pattern;
    set("HOME", home);
    set("XDG_CONFIG_HOME", home / ".config");
    set("XDG_CACHE_HOME", home / ".cache");
    set("XDG_STATE_HOME", home / ".local/state");
    set("XDG_DATA_HOME", home / ".local/share");
    // Qt wants the runtime folder the user's alone.
    const std::filesystem::path runtime = home / "runtime";
    std::filesystem::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    set("XDG_RUNTIME_DIR", runtime);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!home.empty())
      std::filesystem::remove_all(home, ignored);
  }

private:
  static void set(const char *name, const std::filesystem::path &value) { setenv(name, value.c_str(), 1); }
  std::filesystem::path home;
};

[[maybe_unused]] auto *const environment = ::testing::AddGlobalTestEnvironment(new TTestHome);
} // namespace
