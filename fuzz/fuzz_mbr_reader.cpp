// Feeds arbitrary bytes to the MBR/EBR reader as a disk image held in
// memory. The reader must neither crash, hang nor read outside the image,
// must never write, must only list partitions that lie on the disk and do
// not overlap, and must report untrusted sectors only on the disk.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "disk/device_operate_interface.h"
#include "disk/mbr_table_reader.h"

namespace {

class FuzzDisk : public zt::IDeviceOperateInterface {
 public:
  FuzzDisk(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  uint32_t WriteSectors(const void*, uint64_t, int32_t, int32_t) override { std::abort(); }

  uint32_t ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                       int32_t bytesPerSector) override {
    if (sectorCount < 0 || bytesPerSector <= 0) return EINVAL;
    const uint64_t bytes = static_cast<uint64_t>(sectorCount) * bytesPerSector;
    const uint64_t offset = firstSector * bytesPerSector;
    if (firstSector > m_size || offset > m_size || bytes > m_size - offset) return EIO;
    std::memcpy(buffer, m_data + offset, bytes);
    return 0;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks the sector size and whether the claimed disk is
  // larger than the image (a truncated image); the rest is the image.
  if (size < 1) return 0;
  const int32_t bps = (data[0] & 1) ? 4096 : 512;
  const bool truncated = (data[0] & 2) != 0;
  const uint8_t* image = data + 1;
  const size_t imageSize = size - 1;
  uint64_t total = imageSize / bps;
  if (truncated) total = total * 4 + 1000;

  FuzzDisk disk(image, imageSize);
  std::vector<zt::PartitionLayoutRecord> records;
  std::vector<std::string> problems;
  std::vector<zt::SectorSpan> untrusted;
  if (zt::ReadMbrLayoutChecked(disk, bps, total, records, &problems, &untrusted) != 0) return 0;
  for (const zt::SectorSpan& s : untrusted) {
    if (s.first > s.last || s.last >= total) std::abort();
  }

  if (records.size() > 4 + 62) std::abort();
  std::vector<std::pair<uint64_t, uint64_t>> spans;
  for (const zt::PartitionLayoutRecord& r : records) {
    if (r.sectorCount == 0 || r.startSector == 0) std::abort();
    const uint64_t last = r.startSector + r.sectorCount - 1;
    if (last >= total) std::abort();
    for (const auto& s : spans) {
      if (r.startSector <= s.second && last >= s.first) std::abort();
    }
    spans.emplace_back(r.startSector, last);
  }
  return 0;
}
