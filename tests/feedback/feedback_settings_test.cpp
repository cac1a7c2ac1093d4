// Where the support address comes from.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "feedback/feedback_settings.h"
#include "tests/support/scoped_env.h"

namespace zt {
namespace {

using test::ScopedEnv;

// The environment and config strings go straight to ChooseSupportAddress, so the table runs
// without touching the process environment or a file.
struct ChoiceCase {
  const char* name;
  const char* environment;  // null: unset
  const char* config;
  const char* expected;
};

// gtest finds PrintTo by argument-dependent lookup, so a failing parameter prints as its case name
// and not as the raw bytes of the struct.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

// A key must match as a whole: "addresses" is not taken for "address". Blanks and tabs around key
// and value are dropped, as is the CR of a CR LF line. A blank variable or an empty value counts
// as not set, so the choice moves on to the file or the default.
const ChoiceCase kChoiceCases[] = {
    {"DefaultWhenNothingSet", nullptr, "", "feedback@example.invalid"},
    {"FileWhenNoVariable", nullptr, "address = file@example.invalid\n", "file@example.invalid"},
    {"VariableWinsOverFile", "env@example.invalid", "address=file@example.invalid",
     "env@example.invalid"},
    {"BlankVariableIgnored", "  ", "address=file@example.invalid", "file@example.invalid"},
    {"VariableTrimmed", " env@example.invalid\n", "", "env@example.invalid"},
    {"CommentsAndOtherKeysIgnored", nullptr,
     "# address=commented@example.invalid\n; address=also@example.invalid\n"
     "addresses=other@example.invalid\nsite=x\n",
     "feedback@example.invalid"},
    {"LastSettingWins", nullptr, "address=a@example.invalid\r\naddress=b@example.invalid\r\n",
     "b@example.invalid"},
    {"EmptyValueFallsBack", nullptr, "address=\n", "feedback@example.invalid"},
    {"NoNewlineAtEnd", nullptr, "\taddress\t=\tlast@example.invalid", "last@example.invalid"},
};

class SupportAddressChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(SupportAddressChoice, PicksTheRightSource) {
  const ChoiceCase& c = GetParam();
  EXPECT_EQ(ChooseSupportAddress(c.environment, c.config), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SupportAddressChoice, ::testing::ValuesIn(kChoiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SupportAddress, ReadsTheFileUnderXdgConfigHome) {
  // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/tmp/zt-feedback-settings-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  std::filesystem::create_directories(dir / "zelvaran-tessaly");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before LoadSupportAddress reads it.
  std::ofstream(dir / "zelvaran-tessaly" / "feedback.conf") << "address = conf@example.invalid\n";
  {
    ScopedEnv config("XDG_CONFIG_HOME", dir.c_str());
    // Null stands for unset. A variable inherited from the shell that runs the tests would win
    // over the file just written.
    ScopedEnv address(kSupportAddressVariable, nullptr);
    EXPECT_EQ(FeedbackConfigPath(), (dir / "zelvaran-tessaly" / "feedback.conf").string());
    EXPECT_EQ(LoadSupportAddress(), "conf@example.invalid");
    ScopedEnv overridden(kSupportAddressVariable, "env@example.invalid");
    EXPECT_EQ(LoadSupportAddress(), "env@example.invalid");
  }
  std::filesystem::remove_all(dir);
}

TEST(SupportAddress, ConfigPathFallsBackToHome) {
  // A relative XDG_CONFIG_HOME is expected to be ignored, so the path comes from HOME.
  ScopedEnv config("XDG_CONFIG_HOME", "relative/dir");
  ScopedEnv home("HOME", "/home/someone");
  EXPECT_EQ(FeedbackConfigPath(), "/home/someone/.config/zelvaran-tessaly/feedback.conf");
  // Without HOME the account's home from the user database is used, as
  // the disk utility does; a home of "/" counts as none.
  ScopedEnv noHome("HOME", nullptr);
  const passwd* account = getpwuid(getuid());
  const std::string accountHome =
      account != nullptr && account->pw_dir != nullptr ? account->pw_dir : "";
  // The expectation is worked out from the account running the test, since no fixed path would
  // hold everywhere. Without an absolute home longer than "/", the path must be empty.
  EXPECT_EQ(FeedbackConfigPath(), accountHome.size() > 1 && accountHome[0] == '/'
                                      ? accountHome + "/.config/zelvaran-tessaly/feedback.conf"
                                      : "");
  ScopedEnv address(kSupportAddressVariable, nullptr);
  EXPECT_EQ(LoadSupportAddress(), kDefaultSupportAddress);
}

}  // namespace
}  // namespace zt
