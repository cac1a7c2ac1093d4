// One run of diskformatter under a private X server with a window manager,
// for end-to-end tests that drive it with xdotool and read it back through
// its control dump (ZT_UI_DUMP): the demo disks of diskformatter-cli plus
// any extra image disks a test makes, the program started on them, and
// helpers that find windows, rows and controls in the dump.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"
#include "ui_dump_reader.h"
#include "x_session.h"

namespace zt::testing {

struct ScreenBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  int cx() const { return (left + right) / 2; }
  int cy() const { return (top + bottom) / 2; }
};

class ProgramSession : public ::testing::Test {
 protected:
  static constexpr std::chrono::seconds kBound{60};

  // Starts the X session and takes the demo disks.
  void SetUp() override;
  // A private X server with a window manager; skips the test without one
  // (the caller checks IsSkipped()).
  void StartXSession();
  // The three demo disks of diskformatter-cli as the drives: an NTFS
  // primary, a FAT32 logical and a gap; a blank disk; a blank removable one.
  void UseDemoDisks();
  void TearDown() override {
    if (m_program.Running()) m_program.Stop();
  }

  // An image of `megabytes` with the partitions `sfdiskScript` gives, each
  // FAT partition then formatted by mkfs.fat with the label in `labels`
  // (in partition order); added to the drives of the next StartProgram.
  void AddImageDisk(const std::string& name, int megabytes, const std::string& sfdiskScript,
                    const std::vector<std::string>& labels);
  // The path of the image disk `name` made by AddImageDisk.
  std::string ImagePath(const std::string& name) const { return m_dir.File(name + ".img"); }

  // The program's command line: a private runtime, settings and letter
  // folder, its control dump in `dump`, and the drives.
  std::vector<std::string> Command(const std::string& dump) const;
  // Starts the program on the drives and waits until its main window is
  // on the screen and lists a row whose first column is `row`. With `traced`
  // it runs with --verbose and its diagnostic lines come to m_program's output.
  void StartProgram(const std::string& row = "* DEMOFAT32", bool traced = false);

  // The dump once `done` holds for it, or the last one after m_waitBound.
  std::vector<DumpLine> Wait(const std::function<bool(const std::vector<DumpLine>&)>& done) {
    return WaitForDump(m_dump, m_waitBound, done);
  }
  std::vector<DumpLine> Wait(const std::function<bool(const std::vector<DumpLine>&)>& done,
                             std::chrono::seconds timeout) {
    return WaitForDump(m_dump, timeout, done);
  }
  std::vector<DumpLine> Now() const { return ReadDumpFile(m_dump); }

  // Whether the X server shows the window of class `cls` (of the program,
  // or of the process `pid`) where the dump has it: the program learns
  // where a window manager put a window only afterwards, and a click meant
  // for a control must wait until both agree.
  bool OnScreen(const std::vector<DumpLine>& d, const std::string& cls);
  bool OnScreen(const std::vector<DumpLine>& d, const std::string& cls, pid_t pid);
  // The disk-list row whose first column is `text`.
  static std::optional<DumpLine> RowIn(const std::vector<DumpLine>& d, const std::string& text);
  // The selected disk-list row's first column, or nullopt.
  static std::optional<std::string> SelectedRow(const std::vector<DumpLine>& d);
  // Whether the operations list offers "Format partition".
  static bool OffersFormat(const std::vector<DumpLine>& d);
  // A visible control of the window of class `cls` by name, or (name
  // empty) by its whole text, or a part of it after "~"; in screen
  // coordinates.
  static std::optional<ScreenBox> Find(const std::vector<DumpLine>& d, const std::string& cls,
                                       const std::string& name, const std::string& text = "");
  static std::optional<std::string> TextOf(const std::vector<DumpLine>& d, const std::string& name);
  std::optional<ScreenBox> WaitFor(const std::string& cls, const std::string& name,
                                   const std::string& text = "");
  // Waits until a window of class `cls` is there and has the focus.
  bool WaitForFocusedWindow(const std::string& cls);
  bool WaitForNoWindow(const std::string& cls);

  void ClickAt(const std::optional<ScreenBox>& b, int button = 1);
  void Keys(const std::vector<std::string>& keys);
  void Type(const std::string& text);
  // Captures the screen as it is now: the callers wait in the dump for
  // what is to be seen, and the program writes its dump only after it has
  // painted and presented every window.
  void Capture(const std::string& name);

  // How long Wait waits when not told.
  std::chrono::seconds m_waitBound = kBound;
  XSession m_session;
  test::TempDir m_dir;
  std::vector<std::string> m_disks;
  std::string m_dump;
  ChildProcess m_program;
};

}  // namespace zt::testing
