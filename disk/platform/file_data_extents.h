// Where a regular file holds data, from one extent-map query (FIEMAP)
// instead of one SEEK_DATA per range asked about.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace zt {

// The byte ranges [start, end) of a regular file that its file system has
// allocated or is about to allocate, in file order.
class FileDataExtents {
 public:
  // The map of the open regular file fd, or nothing when the file system
  // has no extent map (tmpfs), the query fails, or the file has more than
  // maxExtents extents; the caller then asks range by range. Dirty pages are
  // written back first (FIEMAP_FLAG_SYNC), so data still in the page cache
  // is mapped too. Unwritten (preallocated) extents count as data: a range
  // they cover is read, never assumed to be zeros.
  static std::optional<FileDataExtents> Read(int fd, size_t maxExtents = 4096);

  // True when some byte of [offset, offset + length) lies in an extent.
  bool HasDataIn(uint64_t offset, uint64_t length) const;

  size_t ExtentCount() const { return m_extents.size(); }

 private:
  struct Extent {
    uint64_t start;
    uint64_t end;
  };
  std::vector<Extent> m_extents;
};

}  // namespace zt
