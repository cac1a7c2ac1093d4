// The feedback program end to end: the real executable on a private X
// server, driven with xdotool keys, with a mail program of the test's own
// registered for mailto through the XDG settings of a temporary home.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "feedback/feedback_mail.h"
#include "x_server.h"

namespace zt::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const char* const kFeedbackProgram = ZT_FEEDBACK_BINARY;

// The upper bound of every wait for the program or the X server; a wait
// ends as soon as its condition holds, so only a failing test waits this
// long, and a loaded machine does not make a passing one fail.
constexpr std::chrono::seconds kBound{60};

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Width and height from a PNG header; empty when the file is not a PNG.
std::optional<std::pair<uint32_t, uint32_t>> PngSize(const fs::path& path) {
  const auto bytes = ReadFile(path);
  if (!bytes || bytes->size() < 24 || bytes->compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
      bytes->compare(12, 4, "IHDR") != 0)
    return std::nullopt;
  auto be32 = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>((*bytes)[at + i]);
    return v;
  };
  return std::make_pair(be32(16), be32(20));
}

fs::path MakeTempDir(const char* prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

TEST(FeedbackProgram, WithoutArgumentEndsAtOnceAndShowsNothing) {
  // Without a display any attempt to open a window would fail with status
  // 1, so status 0 shows that the program did not try.
  Environment env = CurrentEnvironment();
  env.erase("DISPLAY");
  env.erase("WAYLAND_DISPLAY");
  ChildProcess feedback;
  ASSERT_TRUE(feedback.Start({kFeedbackProgram}, env));
  const auto status = feedback.Wait(kBound);
  ASSERT_TRUE(status.has_value()) << "feedback did not end";
  EXPECT_EQ(*status, 0);
}

// "--help" prints the usage; without a display, a window would have ended
// with status 1 and no usage. "--" lets a title that looks like an option
// through to the dialog, which then needs the display it does not have.
TEST(FeedbackProgram, HelpPrintsTheUsageInsteadOfAWindow) {
  Environment env = CurrentEnvironment();
  env.erase("DISPLAY");
  env.erase("WAYLAND_DISPLAY");
  for (const char* help : {"--help", "-h"}) {
    const ToolResult r = RunTool({kFeedbackProgram, help}, env, kBound);
    EXPECT_EQ(r.status, 0) << help;
    EXPECT_EQ(r.output.rfind("usage: feedback TITLE\n", 0), 0u) << r.output;
  }
  const ToolResult titled = RunTool({kFeedbackProgram, "--", "--help"}, env, kBound);
  EXPECT_EQ(titled.status, 1);
  EXPECT_EQ(titled.output, "");
}

class FeedbackDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr)
      GTEST_SKIP() << "DISPLAY is unset; the dialog tests need an X server (tools/run-tests.sh "
                      "starts Xvfb)";
    if (!HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    m_dir = MakeTempDir("zt-feedback-dialog");
    ASSERT_FALSE(m_dir.empty());

    m_env = CurrentEnvironment();
    m_env.erase("WAYLAND_DISPLAY");
    m_env.erase("ZT_FEEDBACK_ADDRESS");
    m_env["GDK_BACKEND"] = "x11";
    m_env["HOME"] = m_dir / "home";
    m_env["XDG_CONFIG_HOME"] = m_dir / "config";
    m_env["XDG_DATA_HOME"] = m_dir / "data";
    m_env["XDG_CACHE_HOME"] = m_dir / "cache";
    m_env["XDG_CONFIG_DIRS"] = m_dir / "system-config";
    // The system data directories would bring the machine's own mail
    // programs; only what the toolkit needs to draw is carried over.
    m_env["XDG_DATA_DIRS"] = m_dir / "system-data";
    fs::create_directories(m_dir / "system-data");
    for (const char* shared : {"mime", "icons", "themes", "glib-2.0", "fonts"}) {
      const fs::path target = fs::path("/usr/share") / shared;
      if (fs::exists(target)) fs::create_directory_symlink(target, m_dir / "system-data" / shared);
    }
    for (const char* sub : {"home", "config", "data/applications", "cache", "system-config"})
      fs::create_directories(m_dir / sub);
    // No session bus: nothing may start one on the machine's behalf.
    m_env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (m_dir / "no-bus").string();
    m_env["NO_AT_BRIDGE"] = "1";
    m_env["GSETTINGS_BACKEND"] = "memory";
    // The toolkit's built-in input method, whose Unicode entry Type() uses.
    m_env["GTK_IM_MODULE"] = "gtk-im-context-simple";
    // A sanitizer build of the program reports the toolkit's own leaks at
    // exit; the project's suppressions apply when the caller gave none.
    if (m_env.find("LSAN_OPTIONS") == m_env.end())
      m_env["LSAN_OPTIONS"] = std::string("suppressions=") + ZT_SOURCE_DIR + "/tests/lsan.supp";

    // A server of its own keeps this test's keys away from any other window.
    if (HaveProgram("Xvfb")) {
      m_server = std::make_unique<PrivateXServer>();
      ASSERT_TRUE(m_server->Start(m_env)) << "Xvfb did not start";
      m_env["DISPLAY"] = m_server->Display();
    }

    const char* artifacts = std::getenv("ZT_ARTIFACT_DIR");
    std::string testName = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : testName)
      if (c == '/') c = '-';
    m_snapshots = artifacts != nullptr && artifacts[0] != '\0'
                      ? fs::path(artifacts) / ("feedback-" + testName)
                      : m_dir / "snapshots";
    fs::create_directories(m_snapshots);
    m_env["ZT_FEEDBACK_SNAPSHOT_DIR"] = m_snapshots;
  }

  void TearDown() override {
    m_feedback.Kill();
    m_server.reset();
    if (!m_dir.empty()) {
      std::error_code ignored;
      fs::remove_all(m_dir, ignored);
    }
  }

  // Registers a mail program that writes its arguments into the test
  // directory: the URL to recorded-url, the argument count to recorded-argc.
  void InstallMailHandler() {
    const fs::path script = m_dir / "record-mail";
    const std::string url = (m_dir / "recorded-url").string();
    std::ofstream(script) << "#!/bin/sh\n"
                          << "printf '%s' \"$#\" > '" << url << "-argc'\n"
                          << "printf '%s' \"$1\" > '" << url << ".part' && mv '" << url
                          << ".part' '" << url << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    std::ofstream(m_dir / "data" / "applications" / "zt-test-mail.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test Mail\nNoDisplay=true\n"
        << "Exec=\"" << script.string() << "\" %u\n"
        << "MimeType=x-scheme-handler/mailto;\n";
    std::ofstream(m_dir / "config" / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/mailto=zt-test-mail.desktop\n";
  }

  void StartFeedback(const std::string& title) {
    ASSERT_TRUE(m_feedback.Start({kFeedbackProgram, title}, m_env));
  }

  ToolResult Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return RunTool(args, m_env, kBound);
  }

  // The first mapped window of the feedback process whose name matches the
  // regular expression; empty when none appears in time.
  std::string WaitForVisibleWindow(const std::string& namePattern,
                                   std::chrono::milliseconds timeout = kBound) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      std::string found = VisibleWindow(namePattern);
      if (!found.empty()) return found;
      if (!m_feedback.Running()) return {};
      std::this_thread::sleep_for(50ms);
    }
    return {};
  }

  std::string VisibleWindow(const std::string& namePattern) {
    const ToolResult r = Xdotool({"search", "--all", "--onlyvisible", "--pid",
                                  std::to_string(m_feedback.Pid()), "--name", namePattern});
    if (r.status != 0) return {};
    return r.output.substr(0, r.output.find('\n'));
  }

  // Waits until the window `name` has been drawn once: the program saves its
  // snapshot after the first paint. Mapped is not enough: a key that comes
  // before that paint can close the window before it is ever drawn.
  bool WaitForFirstPaint(const char* name, std::chrono::milliseconds timeout = kBound) {
    const fs::path path = m_snapshots / (std::string(name) + ".png");
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!fs::exists(path)) {
      if (std::chrono::steady_clock::now() >= deadline || !m_feedback.Running()) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }

  std::string WindowProperty(const std::string& window, const char* property) {
    return RunTool({"xprop", "-id", window, property}, m_env, kBound).output;
  }

  void Focus(const std::string& window) {
    ASSERT_EQ(Xdotool({"windowfocus", "--sync", window}).status, 0) << "cannot focus " << window;
  }

  void Keys(std::vector<std::string> keys) {
    keys.insert(keys.begin(), "key");
    ASSERT_EQ(Xdotool(keys).status, 0);
  }

  // Types UTF-8 text. ASCII goes as plain keys; every other character is
  // entered as Ctrl+Shift+U, its hex code and space, the toolkit's own
  // Unicode entry, because typing it directly makes xdotool remap a key
  // code for a moment, which a slow program can read after the change.
  void Type(const std::string& text) {
    // xdotool's "type" takes every later argument as text, so each piece is
    // one call of its own.
    std::string ascii;
    auto flush = [&] {
      if (ascii.empty()) return;
      ASSERT_EQ(Xdotool({"type", "--delay", "20", ascii}).status, 0);
      ascii.clear();
    };
    for (size_t i = 0; i < text.size();) {
      const auto lead = static_cast<unsigned char>(text[i]);
      if (lead < 0x80) {
        ascii.push_back(text[i++]);
        continue;
      }
      const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      uint32_t codePoint = lead & (0x7F >> length);
      for (size_t k = 1; k < length && i + k < text.size(); ++k)
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      i += length;
      flush();
      char hex[16];
      std::snprintf(hex, sizeof hex, "%x", codePoint);
      Keys({"ctrl+shift+u"});
      ASSERT_EQ(Xdotool({"type", "--delay", "20", hex}).status, 0);
      Keys({"space"});
    }
    flush();
  }

  std::optional<std::string> WaitForRecordedUrl(std::chrono::milliseconds timeout = kBound) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (auto url = RecordedUrl()) return url;
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }

  std::optional<std::string> RecordedUrl() { return ReadFile(m_dir / "recorded-url"); }
  std::optional<std::string> RecordedArgumentCount() {
    return ReadFile(m_dir / "recorded-url-argc");
  }

  // The process must end by itself, successfully.
  void ExpectCleanExit(std::chrono::milliseconds timeout = kBound) {
    const auto status = m_feedback.Wait(timeout);
    ASSERT_TRUE(status.has_value()) << "feedback did not end";
    EXPECT_EQ(*status, 0);
  }

  void ExpectSnapshot(const char* name, uint32_t minWidth, uint32_t minHeight) {
    const fs::path path = m_snapshots / (std::string(name) + ".png");
    const auto size = PngSize(path);
    ASSERT_TRUE(size.has_value()) << path << " is missing or not a PNG";
    EXPECT_GE(size->first, minWidth) << path;
    EXPECT_GE(size->second, minHeight) << path;
  }

  fs::path m_dir;
  fs::path m_snapshots;
  Environment m_env;
  std::unique_ptr<PrivateXServer> m_server;
  ChildProcess m_feedback;
};

// Skip, by its mnemonic or by Escape, ends the program without a mail.
class FeedbackSkipTest : public FeedbackDialogTest,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(FeedbackSkipTest, ShowsTheTitleAndSkipComposesNothing) {
  InstallMailHandler();
  StartFeedback("Disk Tool");
  const std::string window = WaitForVisibleWindow("^Disk Tool$");
  ASSERT_FALSE(window.empty()) << "no window titled Disk Tool";
  ASSERT_TRUE(WaitForFirstPaint("feedback-dialog")) << "the dialog was never drawn";
  EXPECT_EQ(Xdotool({"getwindowname", window}).output, "Disk Tool\n");
  EXPECT_NE(WindowProperty(window, "WM_WINDOW_ROLE").find("\"feedback-dialog\""),
            std::string::npos);

  Focus(window);
  // Send is disabled until a reason is chosen, so its mnemonic does nothing.
  Keys({"alt+s", GetParam()});
  ExpectCleanExit();
  EXPECT_FALSE(RecordedUrl().has_value());
  ExpectSnapshot("feedback-dialog", 400, 250);
}

INSTANTIATE_TEST_SUITE_P(Keys, FeedbackSkipTest, ::testing::Values("alt+k", "Escape"),
                         [](const auto& info) {
                           return std::string(info.index == 0 ? "Mnemonic" : "Escape");
                         });

TEST_F(FeedbackDialogTest, ChoosingAReasonEnablesSendAndCommentAndSendDeliversTheUrl) {
  InstallMailHandler();
  m_env["ZT_FEEDBACK_ADDRESS"] = "support@example.invalid";
  StartFeedback("Disk Tool");
  const std::string window = WaitForVisibleWindow("^Disk Tool$");
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(WaitForFirstPaint("feedback-dialog")) << "the dialog was never drawn";
  Focus(window);

  // Reason 2, a comment over two lines with every character that used to
  // cut a mailto body short, the contact box, then Send.
  Keys({"Down", "Down", "Tab"});
  Type("Grüße & #1 50% ?");
  Keys({"Return"});
  Type("磁盘");
  Keys({"Tab", "space", "alt+s"});

  const auto url = WaitForRecordedUrl();
  ASSERT_TRUE(url.has_value()) << "the mail program was not started";
  // The dialog was hidden before the mail program was started.
  EXPECT_TRUE(VisibleWindow("^Disk Tool$").empty());
  const FeedbackMail mail =
      ComposeFeedbackMail("support@example.invalid", "Disk Tool", 2, kFeedbackReasons[2],
                          "Grüße & #1 50% ?\n磁盘", true);
  EXPECT_EQ(*url, BuildMailtoUrl(mail));
  EXPECT_EQ(RecordedArgumentCount().value_or(""), "1");
  ExpectCleanExit();
}

TEST_F(FeedbackDialogTest, PromptAgainDisablesSendAndComment) {
  InstallMailHandler();
  fs::create_directories(m_dir / "config" / "zelvaran-tessaly");
  std::ofstream(m_dir / "config" / "zelvaran-tessaly" / "feedback.conf")
      << "# support address\naddress = conf@example.invalid\n";
  // A title that looks like a toolkit option is still just the title.
  const std::string title = "--name=Disk Tool & Co #2?";
  StartFeedback(title);
  const std::string window = WaitForVisibleWindow("name=Disk Tool");
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(WaitForFirstPaint("feedback-dialog")) << "the dialog was never drawn";
  EXPECT_EQ(Xdotool({"getwindowname", window}).output, title + "\n");
  Focus(window);

  // Reason 1, back to the prompt: Send does nothing, and Tab skips the
  // disabled comment, so "lost" is typed into the check box and goes nowhere.
  Keys({"Down", "Up", "alt+s", "Tab"});
  Type("lost");
  // Back to the list, reason 3, and the comment takes text again.
  Keys({"shift+Tab", "Down", "Down", "Down", "Tab"});
  Type("kept");
  Keys({"alt+s"});

  const auto url = WaitForRecordedUrl();
  ASSERT_TRUE(url.has_value()) << "the mail program was not started";
  const FeedbackMail mail =
      ComposeFeedbackMail("conf@example.invalid", title, 3, kFeedbackReasons[3], "kept", false);
  EXPECT_EQ(*url, BuildMailtoUrl(mail));
  ExpectCleanExit();
}

TEST_F(FeedbackDialogTest, WithoutAMailProgramShowsTheWarning) {
  StartFeedback("Disk Tool");
  const std::string window = WaitForVisibleWindow("^Disk Tool$");
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(WaitForFirstPaint("feedback-dialog")) << "the dialog was never drawn";
  Focus(window);
  Keys({"Down", "alt+s"});

  const std::string warning = WaitForVisibleWindow("^feedback$");
  ASSERT_FALSE(warning.empty()) << "no warning appeared";
  EXPECT_NE(WindowProperty(warning, "WM_WINDOW_ROLE").find("\"feedback-warning\""),
            std::string::npos);
  EXPECT_TRUE(VisibleWindow("^Disk Tool$").empty()) << "the dialog is still on screen";
  // The snapshot is taken once the box is drawn, before it can be closed.
  ASSERT_TRUE(WaitForFirstPaint("feedback-warning")) << "the warning was never drawn";
  Focus(warning);
  Keys({"Return"});
  ExpectCleanExit();
  EXPECT_FALSE(RecordedUrl().has_value());
  ExpectSnapshot("feedback-warning", 150, 50);
}

}  // namespace
}  // namespace zt::test
