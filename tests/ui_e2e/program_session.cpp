/*
 * Drives a real diskformatter process with synthetic mouse and key input in a private X session,
 * and learns what it shows from a text dump the program writes. SetUp first brings up the session,
 * then has the command line tool make demo disks, whose arguments gather in m_disks. StartProgram
 * passes that list on, so further disks must be added before it. From then on the helpers wait on
 * the dump, turn a control's rectangle into screen coordinates and hand it to ClickAt.
 */
#include "program_session.h"

#include <unistd.h>

#include <cstdlib>

namespace zt::testing {

namespace {

const char* const kProgram = ZT_BINARY_DIR "/ui/diskformatter";
const char* const kCli = ZT_BINARY_DIR "/cli/diskformatter-cli";

// The validators live in sbin, which an ordinary account's PATH leaves out.
std::string Sbin(const std::string& tool) {
  // The first executable match wins; with none, the bare name goes back to the caller.
  for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/"}) {
    std::string path = dir + tool;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return tool;
}

}  // namespace

void ProgramSession::SetUp() {
  StartXSession();
  // GTEST_SKIP returns from StartXSession only, so without this check the disks would still be
  // made after a skip.
  if (IsSkipped()) return;
  UseDemoDisks();
}

void ProgramSession::StartXSession() {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: real-window tests need X";
  std::string reason;
  if (!m_session.Start(&reason)) GTEST_SKIP() << "no private X server: " << reason;
  if (!m_session.StartWindowManager()) GTEST_SKIP() << "openbox does not start";
}

void ProgramSession::UseDemoDisks() {
  std::string out;
  ASSERT_EQ(test::RunTool({kCli, "demo", m_dir.path()}, "", &out), 0) << out;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    // The whole line is kept, prefix included, because Command passes it to the program unchanged.
    if (line.rfind("--disk=", 0) == 0) m_disks.push_back(line);
  }
  ASSERT_EQ(m_disks.size(), 3u);
}

// Makes an image file, partitions it with the script and puts a FAT volume in each partition, in
// table order, for as long as labels last. Partitions beyond the labels stay unformatted.
void ProgramSession::AddImageDisk(const std::string& name, int megabytes,
                                  const std::string& sfdiskScript,
                                  const std::vector<std::string>& labels) {
  const std::string image = ImagePath(name);
  std::string out;
  ASSERT_EQ(test::RunTool({"truncate", "-s", std::to_string(megabytes) + "M", image}, "", &out), 0)
      << out;
  ASSERT_EQ(test::RunTool({Sbin("sfdisk"), "-q", image}, sfdiskScript, &out), 0) << out;
  ASSERT_EQ(test::RunTool({Sbin("sfdisk"), "-d", image}, "", &out), 0) << out;
  // "image1 : start=        2048, size=        8192, type=c"
  std::istringstream table(out);
  size_t next = 0;
  for (std::string line; std::getline(table, line) && next < labels.size();) {
    const size_t start = line.find("start=");
    const size_t size = line.find("size=");
    // The header lines of the sfdisk dump lack these fields and use up no label.
    if (start == std::string::npos || size == std::string::npos) continue;
    const uint64_t first = std::stoull(line.substr(start + 6));
    const uint64_t sectors = std::stoull(line.substr(size + 5));
    std::string made;
    // mkfs.fat takes the offset in sectors but the length in 1024-byte blocks, hence the halving:
    // start=2048, size=8192 gives offset 2048 and 4096 blocks.
    ASSERT_EQ(test::RunTool({Sbin("mkfs.fat"), "-n", labels[next++], "--offset",
                             std::to_string(first), image, std::to_string(sectors / 2)},
                            "", &made),
              0)
        << made;
  }
  // Fails when there are more labels than partitions.
  ASSERT_EQ(next, labels.size()) << out;
  m_disks.push_back("--disk=" + image);
}

// Copies started with different dump paths still share the runtime and settings directory and the
// disks, which lets a test run a second copy beside the first.
std::vector<std::string> ProgramSession::Command(const std::string& dump) const {
  std::vector<std::string> argv = {"/usr/bin/env",
                                   "XDG_RUNTIME_DIR=" + m_dir.path(),
                                   "XDG_CONFIG_HOME=" + m_dir.path(),
                                   "DISKFORMATTER_LETTER_ROOT=" + m_dir.File("letters"),
                                   "ZT_UI_DUMP=" + dump,
                                   kProgram};
  argv.insert(argv.end(), m_disks.begin(), m_disks.end());
  return argv;
}

void ProgramSession::StartProgram(const std::string& row, bool traced) {
  m_dump = m_dir.File("dump.txt");
  std::vector<std::string> argv;
  // The shell takes the first word of the command as $0 and the rest as $@. exec keeps the process
  // id, which OnScreen needs to find the program's windows.
  if (traced) argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" --verbose 2>&1"};
  const std::vector<std::string> command = Command(m_dump);
  argv.insert(argv.end(), command.begin(), command.end());
  ASSERT_TRUE(m_program.Start(argv, m_session.Display()));
  const auto d = Wait([&](const std::vector<DumpLine>& d) {
    const auto w = FindWindowLine(d, "ZelvaranFormatter");
    return w && w->Flag("visible") && RowIn(d, row).has_value() && OnScreen(d, "ZelvaranFormatter");
  });
  ASSERT_TRUE(FindWindowLine(d, "ZelvaranFormatter")) << "the main window did not open";
  ASSERT_TRUE(OnScreen(d, "ZelvaranFormatter")) << "the main window is not on the screen";
}

bool ProgramSession::OnScreen(const std::vector<DumpLine>& d, const std::string& cls) {
  return OnScreen(d, cls, m_program.Pid());
}

// Asks the X server whether the process has a window at exactly the place the dump gives, since
// the dump alone doesn't prove the window is there to be clicked.
bool ProgramSession::OnScreen(const std::vector<DumpLine>& d, const std::string& cls, pid_t pid) {
  const std::optional<DumpLine> w = FindWindowLine(d, cls);
  ScreenBox b;
  if (!w || !w->Rect(&b.left, &b.top, &b.right, &b.bottom)) return false;
  return !m_session
              .WindowsOfProcessAt(pid,
                                  WindowGeometry{b.left, b.top, b.right - b.left, b.bottom - b.top})
              .empty();
}

std::optional<DumpLine> ProgramSession::RowIn(const std::vector<DumpLine>& d,
                                              const std::string& text) {
  for (const DumpLine& l : d) {
    if (l.kind == "control" && l.Get("class") == "ListTextElementUI" && l.Get("text") == text) {
      return l;
    }
  }
  return std::nullopt;
}

std::optional<std::string> ProgramSession::SelectedRow(const std::vector<DumpLine>& d) {
  for (const DumpLine& l : d) {
    if (l.kind == "control" && l.Get("class") == "ListTextElementUI" && l.Flag("selected")) {
      return l.Get("text");
    }
  }
  return std::nullopt;
}

bool ProgramSession::OffersFormat(const std::vector<DumpLine>& d) {
  for (const DumpLine& l : d) {
    if (l.Get("class") == "ListLabelElementUI" &&
        l.Get("text").find("Format partition") != std::string::npos) {
      return true;
    }
  }
  return false;
}

// A given name decides alone and the text is then ignored. Without a name, "~Format partition"
// matches any text containing those words, other text must match whole, and empty text matches
// nothing.
std::optional<ScreenBox> ProgramSession::Find(const std::vector<DumpLine>& d,
                                              const std::string& cls, const std::string& name,
                                              const std::string& text) {
  const std::optional<DumpLine> w = FindWindowLine(d, cls);
  if (!w) return std::nullopt;
  ScreenBox win;
  w->Rect(&win.left, &win.top, &win.right, &win.bottom);
  for (const DumpLine& l : d) {
    // Different windows can hold controls of the same name, such as okbtn, so the window handle
    // must match too.
    if (l.kind != "control" || l.hwnd != w->hwnd || !l.Flag("visible")) continue;
    bool match = !name.empty() && l.Get("name") == name;
    if (name.empty()) {
      const std::string& t = l.Get("text");
      match = text.rfind('~', 0) == 0 ? t.find(text.substr(1)) != std::string::npos
                                      : !text.empty() && t == text;
    }
    if (!match) continue;
    ScreenBox b;
    l.Rect(&b.left, &b.top, &b.right, &b.bottom);
    // Control rectangles are relative to their window: with the window's left edge at 100, a
    // control from 20 to 60 spans 120 to 160 on screen.
    const ScreenBox screen{win.left + b.left, win.top + b.top, win.left + b.right,
                           win.top + b.bottom};
    // An entry whose centre is above or below the window, as in a scrolled list, can't be clicked;
    // the search goes on to the next match.
    if (screen.cy() < win.top || screen.cy() >= win.bottom) continue;
    return screen;
  }
  return std::nullopt;
}

// Searches the controls of all windows and returns the first hit. No value means no such control,
// unlike an empty text.
std::optional<std::string> ProgramSession::TextOf(const std::vector<DumpLine>& d,
                                                  const std::string& name) {
  for (const DumpLine& l : d) {
    if (l.kind == "control" && l.Get("name") == name) return l.Get("text");
  }
  return std::nullopt;
}

std::optional<ScreenBox> ProgramSession::WaitFor(const std::string& cls, const std::string& name,
                                                 const std::string& text) {
  const auto d =
      Wait([&](const auto& d) { return Find(d, cls, name, text).has_value() && OnScreen(d, cls); });
  return Find(d, cls, name, text);
}

bool ProgramSession::WaitForFocusedWindow(const std::string& cls) {
  auto focused = [&](const std::vector<DumpLine>& d) {
    const std::optional<DumpLine> w = FindWindowLine(d, cls);
    return w && w->Flag("focus") && OnScreen(d, cls);
  };
  // Wait also returns a dump when the condition never came true, so the condition is tested again
  // on it.
  return focused(Wait(focused));
}

bool ProgramSession::WaitForNoWindow(const std::string& cls) {
  auto gone = [&](const std::vector<DumpLine>& d) { return !FindWindowLine(d, cls); };
  return gone(Wait(gone));
}

void ProgramSession::ClickAt(const std::optional<ScreenBox>& b, int button) {
  // A missing box fails the test but returns from this method only; the caller carries on.
  ASSERT_TRUE(b);
  // xdotool clicks wherever the pointer is, so it has to be moved first.
  m_session.MoveTo(b->cx(), b->cy());
  m_session.Run({"xdotool", "click", std::to_string(button)});
}

void ProgramSession::Keys(const std::vector<std::string>& keys) {
  std::vector<std::string> argv = {"xdotool", "key", "--delay", "30"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  m_session.Run(argv);
}

void ProgramSession::Type(const std::string& text) {
  m_session.Run({"xdotool", "type", "--delay", "30", text});
}

void ProgramSession::Capture(const std::string& name) {
  m_session.Screenshot(ArtifactDir() + "/" + name);
}

}  // namespace zt::testing
