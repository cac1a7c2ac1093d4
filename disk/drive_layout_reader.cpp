#include "disk/drive_layout_reader.h"

#include <map>

#include "disk/listing_scope.h"
#include "partition/mbr_table_reader.h"

namespace zt {
namespace {

struct RememberedLayout {
  uint64_t generation = 0;
  std::string path;
  int32_t bytesPerSector = 0;
  uint64_t totalSectors = 0;
  int32_t result = 0;
  std::vector<PartitionLayoutRecord> records;
  std::vector<std::string> problems;
};

std::map<int32_t, RememberedLayout>& RememberedLayouts() {
  static std::map<int32_t, RememberedLayout> layouts;
  return layouts;
}

}  // namespace

int32_t ReadDriveLayout(int32_t diskNumber, const std::string& path, IDeviceOperateInterface& disk,
                        int32_t bytesPerSector, uint64_t totalSectors,
                        std::vector<PartitionLayoutRecord>& out,
                        std::vector<std::string>* problems) {
  auto& layouts = RememberedLayouts();
  if (!ListingScope::Active()) {
    layouts.clear();
    return ReadMbrLayout(disk, bytesPerSector, totalSectors, out, problems);
  }
  auto it = layouts.find(diskNumber);
  if (it != layouts.end() && it->second.generation == ListingScope::Generation() &&
      it->second.path == path && it->second.bytesPerSector == bytesPerSector &&
      it->second.totalSectors == totalSectors) {
    out = it->second.records;
    if (problems != nullptr)
      problems->insert(problems->end(), it->second.problems.begin(), it->second.problems.end());
    return it->second.result;
  }
  RememberedLayout layout;
  layout.generation = ListingScope::Generation();
  layout.path = path;
  layout.bytesPerSector = bytesPerSector;
  layout.totalSectors = totalSectors;
  layout.result =
      ReadMbrLayout(disk, bytesPerSector, totalSectors, layout.records, &layout.problems);
  out = layout.records;
  if (problems != nullptr)
    problems->insert(problems->end(), layout.problems.begin(), layout.problems.end());
  const int32_t result = layout.result;
  layouts[diskNumber] = std::move(layout);
  return result;
}

}  // namespace zt
