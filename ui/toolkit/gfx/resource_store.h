// Where layouts and images come from: the process-wide resource path (a
// folder) and an optional zip archive (in memory or on disk). A name is
// looked up in the archive first (entries with '/' separators; '\' in a
// name is taken as '/'), then as a file under the resource path, then as
// given. The archive's memory belongs to the caller and must outlive the
// store's use of it.
#pragma once

#include <string>
#include <string_view>

namespace zt {

class ResourceStore {
 public:
  static void SetPath(std::string_view path);
  static const std::string& Path();
  // Registers an archive in memory; false when it is not a readable zip.
  static bool SetZipBuffer(const void* data, size_t size);
  static bool SetZipFile(std::string_view fileName);
  // "membuffer" for an archive in memory, its file name otherwise, empty
  // when none is registered.
  static const std::string& ZipName();
  static bool Load(std::string_view name, std::string& bytes);
  static void Reset();
};

}  // namespace zt
