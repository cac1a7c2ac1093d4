#include "app/partition_choices.h"

#include <cstdio>

#include "disk/mount_point_list.h"
#include "format/cluster_size.h"
#include "partition/file_system_type.h"
#include "partition/partition_manger_interface.h"

namespace zt {

std::vector<std::string> FileSystemChoices(uint64_t sectors) {
  std::vector<std::string> out;
  if (sectors >= 68544) out.push_back("FAT32");
  if (sectors >= 16065) out.push_back("NTFS");
  return out;
}

std::vector<std::string> DialogFileSystemChoices() { return FileSystemChoices(68545); }

std::vector<std::string> ClusterSizeChoices() {
  std::vector<std::string> out;
  int32_t count = 0;
  const ClusterSizeName* names = ClusterSizeNames(&count);
  for (int32_t i = 0; i < count; ++i) {
    if (names[i].name[0] != '\0') out.push_back(names[i].name);
  }
  return out;
}

std::vector<std::string> PartitionTypeChoices(IPartitionMangerInterface& manager, uint64_t gapStart,
                                              int32_t* selected) {
  std::vector<std::string> out;
  *selected = -1;
  if (manager.CanCreateLogical(gapStart)) {
    out.push_back("Logic");
    *selected = 0;
  }
  if (manager.CanCreatePrimary()) {
    out.push_back("Primary");
    if (*selected < 0) *selected = static_cast<int32_t>(out.size()) - 1;
  }
  return out;
}

std::vector<std::string> DriveLetterChoices() {
  std::vector<char> letters;
  std::vector<std::string> out;
  if (ListFreeDriveLetters(letters) != 0) return out;
  for (char c : letters) out.push_back(std::string(1, c) + ":");
  return out;
}

std::string FilterLabel(const std::string& text) {
  size_t cut = text.find_first_of("\\/:*?\"<>|");
  return cut == std::string::npos ? text : text.substr(0, cut);
}

std::string FilterDigits(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return text.substr(0, i);
}

int32_t FileSystemTypeFromName(const std::string& name, int32_t previous) {
  if (name == "FAT16") return kFsFat16;
  if (name == "FAT32") return kFsFat32;
  if (name == "NTFS") return kFsNtfs;
  return previous;
}

GapSlider SliderForGap(uint64_t gapBytes) {
  GapSlider s;
  // The size goes through a single-precision float, as the slider's
  // maximum always has; the rounding is part of what the user sees.
  float size;
  if (gapBytes > kMiB) {
    size = static_cast<float>(static_cast<double>(gapBytes) / 1048576.0);
    s.inMegabytes = true;
  } else {
    size = static_cast<float>(static_cast<double>(gapBytes) / 1024.0);
  }
  s.minimum = 0;
  s.left = s.minimum;
  s.maximum = static_cast<uint32_t>(size + 0.5);
  s.right = s.maximum;
  return s;
}

SizeLimits SizeLimitsFor(int32_t fileSystemType, uint32_t clusterBytes, int32_t bytesPerSector) {
  const uint64_t bps = bytesPerSector > 0 ? static_cast<uint64_t>(bytesPerSector) : 512;
  uint64_t minimum;
  uint64_t maximum;
  if (fileSystemType == kFsNtfs) {
    minimum = 16065;
    maximum = 0xFFFFFFFFull;
  } else {
    minimum = (clusterBytes / bps) * 65535;
    maximum = 0xFFFFFF7Full;
  }
  SizeLimits limits;
  limits.minMB = static_cast<uint32_t>(minimum * bps / kMiB);
  limits.maxMB = static_cast<uint32_t>(maximum * bps / kMiB);
  return limits;
}

SizeLimits SizeLimitsForGap(int32_t fileSystemType, const std::string& clusterName,
                            int32_t bytesPerSector, uint64_t gapSectors) {
  const uint32_t clusterBytes =
      ClusterSizeFromName(clusterName.c_str(), fileSystemType, bytesPerSector, gapSectors);
  return SizeLimitsFor(fileSystemType, clusterBytes, bytesPerSector);
}

uint32_t LimitedMaximum(const GapSlider& slider, const SizeLimits& limits) {
  return slider.maximum > limits.maxMB ? limits.maxMB : slider.maximum;
}

Placement PlaceInGap(uint64_t gapStart, int32_t bytesPerSector, uint32_t leftMB, uint32_t sizeMB) {
  const uint64_t bps = bytesPerSector > 0 ? static_cast<uint64_t>(bytesPerSector) : 512;
  Placement p;
  p.startSector = gapStart + static_cast<uint64_t>(leftMB) * kMiB / bps;
  p.sectorCount = static_cast<uint64_t>(sizeMB) * kMiB / bps;
  return p;
}

}  // namespace zt
