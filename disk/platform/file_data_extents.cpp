#include "disk/platform/file_data_extents.h"

#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <memory>

namespace zt {

namespace {

// Extents asked for in one call: a listed image of a few dozen partitions
// has one extent per written table sector, so one call usually maps it.
constexpr uint32_t kBatch = 256;

}  // namespace

std::optional<FileDataExtents> FileDataExtents::Read(int fd, size_t maxExtents) {
  const size_t bytes = sizeof(struct fiemap) + kBatch * sizeof(struct fiemap_extent);
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[bytes]);
  auto* map = reinterpret_cast<struct fiemap*>(buffer.get());
  FileDataExtents result;
  uint64_t next = 0;
  uint32_t flags = FIEMAP_FLAG_SYNC;
  for (;;) {
    std::fill(buffer.get(), buffer.get() + bytes, static_cast<unsigned char>(0));
    map->fm_start = next;
    map->fm_length = FIEMAP_MAX_OFFSET - next;
    map->fm_flags = flags;
    map->fm_extent_count = kBatch;
    if (ioctl(fd, FS_IOC_FIEMAP, map) != 0) return std::nullopt;
    // The map now answers for what follows; one write-back is enough.
    flags = 0;
    if (map->fm_mapped_extents == 0) return result;
    bool last = false;
    for (uint32_t i = 0; i < map->fm_mapped_extents; ++i) {
      const struct fiemap_extent& e = map->fm_extents[i];
      if (e.fe_length == 0) continue;
      const uint64_t end = e.fe_logical + e.fe_length;
      if (end < e.fe_logical) return std::nullopt;
      if (!result.m_extents.empty() && e.fe_logical < result.m_extents.back().end) {
        // Extents come in file order; a map that says otherwise is not
        // trusted.
        return std::nullopt;
      }
      result.m_extents.push_back(Extent{e.fe_logical, end});
      if (result.m_extents.size() > maxExtents) return std::nullopt;
      next = end;
      if ((e.fe_flags & FIEMAP_EXTENT_LAST) != 0) last = true;
    }
    if (last || map->fm_mapped_extents < kBatch) return result;
    // A full batch that mapped nothing new would be asked for again.
    if (next <= map->fm_start) return std::nullopt;
  }
}

bool FileDataExtents::HasDataIn(uint64_t offset, uint64_t length) const {
  if (length == 0) return false;
  const uint64_t end = offset + length < offset ? UINT64_MAX : offset + length;
  // The first extent that ends after offset is the only one that can start
  // before end.
  const auto it = std::upper_bound(m_extents.begin(), m_extents.end(), offset,
                                   [](uint64_t o, const Extent& e) { return o < e.end; });
  return it != m_extents.end() && it->start < end;
}

}  // namespace zt
