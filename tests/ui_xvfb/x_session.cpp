/*
 * Runs the program under test and command-line X tools as child processes on a private Xvfb
 * display, and turns their text output and screenshots into values a test can check.
 * XSession::Start has to succeed first, since it sets the display that Run and the window manager
 * pass to their children. Queries and pointer actions go through Run, which blocks until the tool
 * closes its output, and the waiting methods repeat such queries until a condition holds or a
 * deadline passes. ChildProcess instead keeps a long-lived child and reads its pipe line by line.
 */
#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stb/stb_image.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

namespace zt::testing {

namespace {

using Clock = std::chrono::steady_clock;

// fork + exec with DISPLAY set; stdout to `outFd` (or /dev/null when -1),
// stderr to /dev/null unless `keepStderr`.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& display, int outFd,
            bool keepStderr, int keepFd = -1) {
  // The pointers borrow from argv, which outlives the call, and execvp needs the closing null. The
  // array is built before fork, so this allocation does not happen in the child.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  // The parent leaves here with the child's id, or with -1 when fork failed.
  if (pid != 0) return pid;
  // Child: only async-signal-safe calls until exec.
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  // A sanitizer build of the program under test reports its own leaks, not
  // those the system libraries keep until exit.
  setenv("LSAN_OPTIONS",
         "suppressions=" ZT_SOURCE_DIR "/tests/ui_xvfb/demo_lsan.supp:print_suppressions=0", 1);
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  // dup2 leaves close-on-exec off on the copy, so descriptor 1 survives exec although the pipe was
  // made with O_CLOEXEC.
  dup2(outFd >= 0 ? outFd : null, 1);
  if (!keepStderr) dup2(null, 2);
  // Without this the descriptor would close at exec, and the number passed on the command line
  // would name nothing in the new program.
  if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
  execvp(args[0], args.data());
  // Reached only when exec failed; 127 is also what a shell gives for a command it cannot find.
  // _exit skips the exit handlers and stdio buffers copied from the parent.
  _exit(127);
}

// Waits for `pid` up to the timeout; its status, or -1 when still running.
int WaitFor(pid_t pid, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    // A normal exit gives its own code, a death by signal 128 plus the signal: SIGTERM, number 15,
    // gives 143. This call also reaps the child, so its id must not be used afterwards.
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0) return -1;
    // Checked after waitpid, so even a zero timeout looks at the process once.
    if (Clock::now() >= end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void EndProcess(pid_t pid) {
  // kill treats 0 as the caller's process group and -1 as every process it may signal, so an unset
  // id must not get through.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  // The child has two seconds to end by itself; after that comes SIGKILL, which cannot be caught,
  // and a second wait to reap it.
  if (WaitFor(pid, std::chrono::milliseconds(2000)) == -1) {
    kill(pid, SIGKILL);
    WaitFor(pid, std::chrono::milliseconds(2000));
  }
}

}  // namespace

// --- ChildProcess ------------------------------------------------------------

ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::string& display) {
  int fds[2];
  // O_CLOEXEC keeps children started later from inheriting these ends; a stray copy of the write
  // end would hold back the end of output.
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  m_pid = Spawn(argv, display, fds[1], true);
  // The parent's copy of the write end has to go too, or ReadLine would not see the end of output
  // when the child exits.
  close(fds[1]);
  m_out = fds[0];
  return m_pid > 0;
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    const size_t nl = m_buffer.find('\n');
    // Buffered lines are served before the clock or the pipe is looked at, so one read that
    // brought several lines feeds several calls, even after the pipe has closed.
    if (nl != std::string::npos) {
      std::string line = m_buffer.substr(0, nl);
      m_buffer.erase(0, nl + 1);
      m_lines.push_back(line);
      return line;
    }
    if (m_out < 0) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{m_out, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the time left is worked out
    // again.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    const ssize_t n = read(m_out, chunk, sizeof chunk);
    // At the end of output, or on a read error, the pipe is closed and the next round returns
    // nullopt. A last piece without a newline stays in m_buffer.
    if (n <= 0) {
      close(m_out);
      m_out = -1;
      continue;
    }
    m_buffer.append(chunk, static_cast<size_t>(n));
  }
}

std::optional<std::string> ChildProcess::WaitForLine(const std::string& prefix,
                                                     std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    // One deadline covers all the lines: each ReadLine gets only what the earlier ones left. Lines
    // that do not match are used up, but remain in Lines().
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    std::optional<std::string> line = ReadLine(left);
    if (!line) return std::nullopt;
    // compare clips to the line's length, so a line shorter than the prefix simply does not match.
    if (line->compare(0, prefix.size(), prefix) == 0) return line;
  }
}

int ChildProcess::Wait(std::chrono::milliseconds timeout) {
  if (m_pid <= 0) return -1;
  const int status = WaitFor(m_pid, timeout);
  // The child is reaped and the system may reuse its id, so it is forgotten here; otherwise Stop
  // could signal an unrelated process.
  if (status != -1) m_pid = -1;
  return status;
}

bool ChildProcess::Alive() {
  if (m_pid <= 0) return false;
  int status = 0;
  pid_t r;
  // An interrupted call says nothing about the child, so it is repeated. A result of 0 means it is
  // still running.
  while ((r = waitpid(m_pid, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (r == 0) return true;
  m_exitStatus =
      r == m_pid ? (WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) : -1;
  m_pid = -1;
  return false;
}

void ChildProcess::Stop() {
  // Does nothing for an id of -1, so Stop can be called again, or after Wait or Alive has reaped
  // the child. Lines already read are kept.
  EndProcess(m_pid);
  m_pid = -1;
  if (m_out >= 0) close(m_out);
  m_out = -1;
}

// --- XSession ----------------------------------------------------------------

XSession::~XSession() {
  // The window manager goes before the server, so it ends by its own signal and not by losing its
  // display.
  StopWindowManager();
  EndProcess(m_xvfb);
}

bool XSession::Start(std::string* reason) {
  // The tools are looked for up front, because a failed exec would show only as exit status 127 in
  // the child.
  if (access("/usr/bin/Xvfb", X_OK) != 0) {
    *reason = "Xvfb is not installed";
    return false;
  }
  if (access("/usr/bin/xdotool", X_OK) != 0) {
    *reason = "xdotool is not installed";
    return false;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *reason = "no pipe";
    return false;
  }
  // Xvfb picks a free display itself and writes its number to the pipe.
  // -noreset: by default the server resets whenever its last client goes,
  // and a client connecting during the reset finds no server ("Failed to
  // open the display"). Between the tools run one after another, and with
  // other servers looking for a free display connecting to this one for a
  // moment, the session has no client many times over.
  m_xvfb = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                  "-nolisten", "tcp", "-noreset", "-br"},
                 "", -1, false, fds[1]);
  // With this copy closed, an Xvfb that dies early ends the pipe, and the loop below stops at once
  // instead of after sixty seconds.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const auto end = Clock::now() + std::chrono::seconds(60);
  // The number may arrive in pieces; the newline marks it complete.
  while (Clock::now() < end && number.find('\n') == std::string::npos) {
    if (poll(&p, 1, 200) <= 0) continue;
    char c[16];
    const ssize_t n = read(fds[0], c, sizeof c);
    if (n <= 0) break;
    number.append(c, static_cast<size_t>(n));
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  if (number.empty()) {
    *reason = "Xvfb did not start";
    return false;
  }
  // Output of "99" and a newline, trimmed above, becomes ":99".
  m_display = ":" + number;
  return true;
}

int XSession::Run(const std::vector<std::string>& argv, std::string* output) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  const pid_t pid = Spawn(argv, m_display, fds[1], false);
  close(fds[1]);
  std::string out;
  char chunk[4096];
  ssize_t n;
  while ((n = read(fds[0], chunk, sizeof chunk)) > 0) out.append(chunk, static_cast<size_t>(n));
  close(fds[0]);
  // The output is drained before waiting, since a child that fills the pipe would block and never
  // exit. The thirty seconds start only once the output has closed.
  const int status = WaitFor(pid, std::chrono::seconds(30));
  if (output != nullptr) *output = out;
  return status;
}

std::optional<std::string> XSession::FindWindow(const std::string& title,
                                                std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    std::string out;
    // xdotool takes the name as a regular expression; ^ and $ make it match the whole title, and
    // special characters in `title` act as a pattern.
    if (Run({"xdotool", "search", "--name", "^" + title + "$"}, &out) == 0) {
      std::istringstream lines(out);
      std::string id;
      if (std::getline(lines, id) && !id.empty()) return id;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

std::optional<WindowGeometry> XSession::Geometry(const std::string& windowId) {
  std::string out;
  if (Run({"xdotool", "getwindowgeometry", "--shell", windowId}, &out) != 0) return std::nullopt;
  WindowGeometry g;
  std::istringstream lines(out);
  std::string line;
  int found = 0;
  while (std::getline(lines, line)) {
    // The tool prints KEY=value lines such as X=64; keys other than the four below are passed
    // over.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") g.x = value, ++found;
    if (key == "Y") g.y = value, ++found;
    if (key == "WIDTH") g.width = value, ++found;
    if (key == "HEIGHT") g.height = value, ++found;
  }
  // A partial answer counts as none, so a caller never gets a zero that was not read.
  if (found != 4) return std::nullopt;
  return g;
}

std::optional<WindowGeometry> XSession::WaitForGeometry(
    const std::string& windowId, const std::function<bool(const WindowGeometry&)>& done,
    std::chrono::milliseconds timeout) {
  std::optional<WindowGeometry> g;
  WaitUntil(
      [&] {
        // Overwritten in every round: after a timeout the caller gets the latest reading, which
        // may not satisfy `done`, or nullopt if the last query failed.
        g = Geometry(windowId);
        return g && done(*g);
      },
      timeout);
  return g;
}

bool XSession::ScreenshotWhen(const std::string& path, int x, int y,
                              const std::function<bool(unsigned rgb)>& done,
                              std::chrono::milliseconds timeout) {
  // Only needed to call ScreenshotUntil; the caller has the picture in the file at `path`.
  Image last;
  return ScreenshotUntil(
      path, [&](const Image& image) { return done(image.Pixel(x, y)); }, timeout, &last);
}

bool XSession::ScreenshotUntil(const std::string& path,
                               const std::function<bool(const Image&)>& done,
                               std::chrono::milliseconds timeout, Image* last) {
  bool taken = false;
  WaitUntil(
      [&] {
        Image image;
        // A failed capture or load counts as not done yet and is tried again until the time is up.
        if (!Screenshot(path) || !image.Load(path)) return false;
        taken = true;
        *last = std::move(image);
        return done(*last);
      },
      timeout);
  // Tells whether any capture worked, not whether `done` held; the caller checks `*last` for that.
  return taken;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    // Tested before the clock, so `done` runs at least once even with a zero timeout, which Drag
    // relies on.
    if (done()) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::optional<std::string> XSession::RootChildWithGeometry(int x, int y, int width, int height) {
  std::string out;
  if (Run({"xwininfo", "-root", "-children", "-int"}, &out) != 0) return std::nullopt;
  // Lines such as:   12582920 "title": ("class" "Class")  150x71+64+184  +64+184
  const std::string geometry = std::to_string(width) + "x" + std::to_string(height) + "+" +
                               std::to_string(x) + "+" + std::to_string(y) + " ";
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    // The text searched for ends in a space, so y=18 does not match a line with +184.
    if (line.find(geometry) == std::string::npos) continue;
    std::istringstream words(line);
    std::string id;
    if (words >> id) return id;
  }
  return std::nullopt;
}

bool XSession::IsOverrideRedirect(const std::string& windowId) {
  std::string out;
  return Run({"xwininfo", "-id", windowId}, &out) == 0 &&
         out.find("Override Redirect State: yes") != std::string::npos;
}

bool XSession::IsViewable(const std::string& windowId) {
  std::string out;
  return Run({"xwininfo", "-id", windowId}, &out) == 0 &&
         out.find("Map State: IsViewable") != std::string::npos;
}

std::vector<std::string> XSession::WindowsOfProcessAt(pid_t pid, const WindowGeometry& g) {
  std::vector<std::string> found;
  std::string out;
  if (Run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}, &out) != 0)
    return found;
  std::istringstream lines(out);
  for (std::string id; std::getline(lines, id);) {
    // A window may vanish between the search and this query; it then has no geometry and is left
    // out.
    const std::optional<WindowGeometry> w = Geometry(id);
    if (w && w->x == g.x && w->y == g.y && w->width == g.width && w->height == g.height)
      found.push_back(id);
  }
  return found;
}

std::optional<std::string> XSession::FocusedWindow() {
  std::string out;
  // With -f xdotool names the very window that has the focus, instead of searching its parents for
  // one with a class.
  if (Run({"xdotool", "getwindowfocus", "-f"}, &out) != 0) return std::nullopt;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  if (out.empty()) return std::nullopt;
  return out;
}

bool XSession::StartWindowManager() {
  if (access("/usr/bin/openbox", X_OK) != 0) return false;
  if (!m_windowManager.Start({"openbox", "--sm-disable"}, m_display)) return false;
  // Ready once the root window names its supporting window. On a loaded
  // machine openbox has been seen to take more than ten seconds to get
  // there; the bound is only for one that never does.
  bool ended = false;
  const bool ready = WaitUntil(
      [&] {
        std::string out;
        // Looked at first in each round, so an openbox that dies stops the wait right away;
        // `ended` then tells that apart from being ready.
        ended = !m_windowManager.Alive();
        return ended || (Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, &out) == 0 &&
                         out.find("window id") != std::string::npos);
      },
      std::chrono::seconds(60));
  if (ended || !ready) {
    std::fprintf(stderr, "openbox on %s %s (status %d)\n", m_display.c_str(),
                 ended ? "ended during its start" : "did not get ready within a minute",
                 m_windowManager.ExitStatus());
    // Prints what openbox wrote to its standard output; the loop stops when a line takes over a
    // second or the output has ended.
    while (std::optional<std::string> line = m_windowManager.ReadLine(std::chrono::seconds(1)))
      std::fprintf(stderr, "openbox: %s\n", line->c_str());
    int status = 0;
    // substr(1) drops the colon: ":99" gives /tmp/.X11-unix/X99.
    const std::string socket = "/tmp/.X11-unix/X" + m_display.substr(1);
    std::fprintf(stderr, "Xvfb %d running: %d, %s there: %d, xprop -root: %d\n", m_xvfb,
                 waitpid(m_xvfb, &status, WNOHANG) == 0, socket.c_str(),
                 access(socket.c_str(), F_OK) == 0, Run({"xprop", "-root"}));
    return false;
  }
  return true;
}

void XSession::StopWindowManager() { m_windowManager.Stop(); }

void XSession::MoveTo(int x, int y) {
  // --sync waits until the pointer has moved, so a click sent next lands at the new place.
  Run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)});
}

void XSession::Click(int x, int y) {
  MoveTo(x, y);
  Run({"xdotool", "click", "1"});
}

// The button stays down in the server after xdotool exits, until Release is called.
void XSession::Press() { Run({"xdotool", "mousedown", "1"}); }

void XSession::Release() { Run({"xdotool", "mouseup", "1"}); }

void XSession::Drag(int fromX, int fromY, int toX, int toY) {
  // A condition that holds at once makes DragUntil release without nudging.
  DragUntil(
      fromX, fromY, toX, toY, [] { return true; }, std::chrono::milliseconds(0));
}

bool XSession::DragUntil(int fromX, int fromY, int toX, int toY, const std::function<bool()>& done,
                         std::chrono::milliseconds timeout) {
  MoveTo(fromX, fromY);
  Press();
  // Multiplying before dividing makes the last step land exactly on the target: from 0 to 25 the
  // steps give 2, 5, 7 and so on up to 25.
  const int steps = 10;
  for (int i = 1; i <= steps; ++i)
    MoveTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
  const bool reached = WaitUntil(
      [&] {
        if (done()) return true;
        // The second move returns to the target, so the release happens there however many nudges
        // were made.
        MoveTo(toX + 1, toY + 1);
        MoveTo(toX, toY);
        return false;
      },
      timeout);
  // Released even when `done` never held, so the next action does not start with the button down.
  Release();
  return reached;
}

bool XSession::Screenshot(const std::string& path) {
  return Run({"import", "-window", "root", path}) == 0;
}

// --- Image -------------------------------------------------------------------

bool Image::Load(const std::string& path) {
  int n = 0;
  // The final 3 asks for three bytes per pixel whatever the file holds, which the size below and
  // Pixel count on.
  unsigned char* data = stbi_load(path.c_str(), &m_width, &m_height, &n, 3);
  if (data == nullptr) return false;
  m_rgb.assign(data, data + static_cast<size_t>(m_width) * m_height * 3);
  stbi_image_free(data);
  return true;
}

unsigned Image::Pixel(int x, int y) const {
  // Real colours have a zero top byte, so this value cannot be mistaken for one, white included.
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0xFFFFFFFFu;
  // Rows follow one another without padding: at width 1280, pixel (2, 1) starts at byte (1280 + 2)
  // * 3 = 3846.
  const unsigned char* p = &m_rgb[(static_cast<size_t>(y) * m_width + x) * 3];
  return (static_cast<unsigned>(p[0]) << 16) | (p[1] << 8) | p[2];
}

std::string ArtifactDir() {
  if (const char* dir = std::getenv("ZT_ARTIFACT_DIR"); dir != nullptr && *dir != '\0') {
    // The folder is made when missing, so that a fresh build tree keeps its
    // screenshots instead of failing to write them.
    std::error_code error;
    // The error_code form does not throw; a failure is printed and the path is returned all the
    // same.
    std::filesystem::create_directories(dir, error);
    if (error) std::fprintf(stderr, "cannot create %s: %s\n", dir, error.message().c_str());
    return dir;
  }
  // Without a place to keep them, screenshots live in a folder of this
  // process that goes with it.
  struct TempDir {
    std::string path;
    TempDir() {
      char pattern[] = "/tmp/zt-ui-xvfb-XXXXXX";
      // mkdtemp writes the name it chose into `pattern`, which is why that is an array. On failure
      // `path` stays empty and the destructor removes nothing.
      if (mkdtemp(pattern) != nullptr) path = pattern;
    }
    ~TempDir() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  };
  // Made on the first call that gets here and shared by later ones; its destructor runs at normal
  // process exit.
  static TempDir temp;
  return temp.path;
}

}  // namespace zt::testing
