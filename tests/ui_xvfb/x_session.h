// A private X session for real-window tests: its own Xvfb server (so tests
// running side by side never share a pointer or a window manager), child
// processes started with that display (the program under test, xdotool,
// openbox, import), and screenshots read back as pixels. Every process a
// session starts is ended by its id when the session or the process object
// goes away.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zt::testing {

// A child process with its standard output readable line by line.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] (searched in PATH) with `display` as DISPLAY.
  bool Start(const std::vector<std::string>& argv, const std::string& display);
  // The next line of output within the timeout, without its newline.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
  // Reads lines until one starts with `prefix`; returns it.
  std::optional<std::string> WaitForLine(const std::string& prefix,
                                         std::chrono::milliseconds timeout);
  // Every line read so far.
  const std::vector<std::string>& Lines() const { return m_lines; }
  // Waits for the process to end by itself; its exit status, or -1.
  int Wait(std::chrono::milliseconds timeout);
  // Whether the process is still there (it is reaped when it has ended).
  bool Alive();
  // The exit status Alive() saw (128 + signal when killed), or -1.
  int ExitStatus() const { return m_exitStatus; }
  // Ends the process (SIGTERM, then SIGKILL) and reaps it.
  void Stop();
  pid_t Pid() const { return m_pid; }
  bool Running() const { return m_pid > 0; }

 private:
  pid_t m_pid = -1;
  int m_exitStatus = -1;
  int m_out = -1;
  std::string m_buffer;
  std::vector<std::string> m_lines;
};

struct WindowGeometry {
  int x = 0, y = 0, width = 0, height = 0;
};

class Image;

class XSession {
 public:
  ~XSession();

  // Starts a private Xvfb. False (with a reason) when that is impossible.
  bool Start(std::string* reason);
  const std::string& Display() const { return m_display; }

  // Runs a command to its end; its exit status (-1 on failure) and output.
  int Run(const std::vector<std::string>& argv, std::string* output = nullptr);
  // The id of the first window whose name is exactly `title`, waiting for it.
  std::optional<std::string> FindWindow(const std::string& title,
                                        std::chrono::milliseconds timeout);
  std::optional<WindowGeometry> Geometry(const std::string& windowId);

  // Waits until the window's geometry satisfies `done` (a window mapped
  // where it belongs, say); the last geometry read, which the caller then
  // checks, or nullopt when none could be read.
  std::optional<WindowGeometry> WaitForGeometry(
      const std::string& windowId, const std::function<bool(const WindowGeometry&)>& done,
      std::chrono::milliseconds timeout);
  // Captures the screen into `path` until the pixel at (x, y) satisfies
  // `done` or the time is up; false when no capture could be taken.
  bool ScreenshotWhen(const std::string& path, int x, int y,
                      const std::function<bool(unsigned rgb)>& done,
                      std::chrono::milliseconds timeout);
  // Captures the screen into `path` until the picture satisfies `done` or
  // the time is up; the last capture is kept in `path` and in `*last`. False
  // when no capture could be taken.
  bool ScreenshotUntil(const std::string& path, const std::function<bool(const Image&)>& done,
                       std::chrono::milliseconds timeout, Image* last);

  // The id of a direct child of the root window with exactly this
  // geometry (a window no window manager framed), or nullopt.
  std::optional<std::string> RootChildWithGeometry(int x, int y, int width, int height);
  // Whether the window is override-redirect (never managed by a window
  // manager).
  bool IsOverrideRedirect(const std::string& windowId);
  // Whether the window is mapped and all its ancestors are (it can take
  // input and be seen).
  bool IsViewable(const std::string& windowId);
  // The window that has the keyboard focus (decimal id), or nullopt.
  std::optional<std::string> FocusedWindow();
  // The viewable windows of process `pid` (by their _NET_WM_PID) whose
  // geometry is exactly `g`; empty when there is none.
  std::vector<std::string> WindowsOfProcessAt(pid_t pid, const WindowGeometry& g);

  // Starts openbox on the session and waits until it names its supporting
  // window; false when it is missing, fails or does not get there in time.
  bool StartWindowManager();
  void StopWindowManager();
  bool WindowManagerRunning() { return m_windowManager.Alive(); }

  // Pointer actions through xdotool (screen coordinates). Each returns once
  // the X server has the request; what the program makes of it is for the
  // caller to wait for.
  void MoveTo(int x, int y);
  void Click(int x, int y);
  void Press();
  void Release();
  // Presses at `from`, moves in steps to `to`, releases.
  void Drag(int fromX, int fromY, int toX, int toY);
  // Presses at `from` and moves in steps to `to`; then, holding the button,
  // waits until `done` holds (or the time is up), nudging the pointer by a
  // pixel and back now and then: a window manager that took over the drag
  // late only follows motion it sees. Releases at `to`; the last `done`.
  bool DragUntil(int fromX, int fromY, int toX, int toY, const std::function<bool()>& done,
                 std::chrono::milliseconds timeout);

  // Captures the whole screen into `path` (PNG); false on failure.
  bool Screenshot(const std::string& path);

 private:
  std::string m_display;
  pid_t m_xvfb = -1;
  ChildProcess m_windowManager;
};

// A captured image: straight RGB pixels.
class Image {
 public:
  bool Load(const std::string& path);
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // 0xRRGGBB, or 0xFFFFFFFF outside.
  unsigned Pixel(int x, int y) const;

 private:
  int m_width = 0, m_height = 0;
  std::vector<unsigned char> m_rgb;
};

// Polls `done` every 50 ms until it holds or the time is up; its last value.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Where screenshots are kept: $ZT_ARTIFACT_DIR, else a temporary folder that
// is removed when the process ends.
std::string ArtifactDir();

}  // namespace zt::testing
