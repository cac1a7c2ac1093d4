// Reading what a program prints with ZT_UI_DUMP: its windows and their
// control trees, one line each (format in ui/toolkit/inspect/ui_inspector.h). The
// end-to-end tests find windows and controls of the program under test
// from it.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zt::testing {

struct DumpLine {
  std::string kind;                           // "window" or "control"
  std::string hwnd;                           // "0x1000"
  int depth = 0;                              // controls only
  std::map<std::string, std::string> fields;  // unquoted values

  const std::string& Get(const std::string& key) const;
  bool Flag(const std::string& key) const { return Get(key) == "1"; }
  // rect=l,t,r,b; false when missing.
  bool Rect(int* left, int* top, int* right, int* bottom) const;
};

// One line; nullopt when it is not a window or control line.
std::optional<DumpLine> ParseDumpLine(const std::string& line);

// The snapshot in a ZT_UI_DUMP file (empty when there is none yet).
std::vector<DumpLine> ReadDumpFile(const std::string& path);

// Reads the file until `predicate` holds for its snapshot, or the timeout;
// the last snapshot read.
template <typename Predicate>
std::vector<DumpLine> WaitForDump(const std::string& path, std::chrono::milliseconds timeout,
                                  Predicate predicate);

// The first window line of `cls`, or nullopt.
std::optional<DumpLine> FindWindowLine(const std::vector<DumpLine>& dump, const std::string& cls);

}  // namespace zt::testing

#include "ui_dump_reader_inl.h"
