// Template part of ui_dump_reader.h.
#pragma once

#include <thread>

namespace zt::testing {

// Each snapshot, the last one included, goes through the predicate before the clock is checked, so
// a zero timeout still tests one read, and the snapshot returned is the one last tested.
template <typename Predicate>
std::vector<DumpLine> WaitForDump(const std::string& path, std::chrono::milliseconds timeout,
                                  Predicate predicate) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  std::vector<DumpLine> dump = ReadDumpFile(path);
  while (!predicate(dump) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    dump = ReadDumpFile(path);
  }
  return dump;
}

}  // namespace zt::testing
