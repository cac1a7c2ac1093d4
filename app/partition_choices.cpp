#include "app/partition_choices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <strings.h>

#include "disk/mount_point_list.h"
#include "format/cluster_size.h"
#include "format/file_system_choice.h"
#include "partition/file_system_type.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"

namespace zt {

namespace {

// The fixed size the dialog applies the file system list's rule to, so that
// it always lists every file system it formats.
constexpr uint64_t kDialogChoiceSectors = 68545;

// A size in MiB is handed on as a 32-bit number.
constexpr uint64_t kMaxMegabytes = 0xFFFFFFFFull;
// The sector size assumed when a disk reports none.
constexpr uint64_t kDefaultSectorBytes = 512;
constexpr double kKiBInBytes = 1024.0;

}  // namespace

int32_t SectorBytesOf(IPartitionManagerItemInterface& item) {
  const int32_t bps = item.GetBytesPerSector();
  return bps > 0 ? bps : static_cast<int32_t>(kDefaultSectorBytes);
}

std::vector<std::string> FileSystemChoices(uint64_t sectors) {
  std::vector<std::string> out;
  for (const FileSystemDescriptor& fs : FileSystemDescriptors()) {
    if (fs.formattable && sectors >= fs.offerFromSectors) out.push_back(fs.name);
  }
  return out;
}

std::vector<std::string> DialogFileSystemChoices() {
  return FileSystemChoices(kDialogChoiceSectors);
}

std::vector<std::string> ClusterSizeChoices(int32_t bytesPerSector) {
  std::vector<std::string> out;
  int32_t count = 0;
  const ClusterSizeName* names = ClusterSizeNames(&count);
  for (int32_t i = 0; i < count; ++i) {
    if (names[i].name[0] == '\0') continue;
    // A cluster is a whole number of sectors.
    if (names[i].bytes != 0 && bytesPerSector > 0 &&
        names[i].bytes < static_cast<uint32_t>(bytesPerSector))
      continue;
    out.push_back(names[i].name);
  }
  return out;
}

bool ClusterFitsSectors(const std::string& clusterName, int32_t bytesPerSector,
                        std::string* refused) {
  int32_t count = 0;
  const ClusterSizeName* names = ClusterSizeNames(&count);
  for (int32_t i = 0; i < count; ++i) {
    if (names[i].bytes == 0 || strcasecmp(names[i].name, clusterName.c_str()) != 0) continue;
    if (bytesPerSector <= 0 || names[i].bytes >= static_cast<uint32_t>(bytesPerSector)) return true;
    *refused = "a " + std::to_string(names[i].bytes) + "-byte cluster is smaller than the disk's " +
               std::to_string(bytesPerSector) +
               "-byte sectors; a cluster holds at least one sector";
    return false;
  }
  return true;
}

const char* PartitionKindName(PartitionKind kind) {
  return kind == PartitionKind::kPrimary ? "Primary" : "Logic";
}

bool PartitionKindFromName(const std::string& name, PartitionKind* kind) {
  for (const PartitionKind k : {PartitionKind::kPrimary, PartitionKind::kLogical}) {
    if (name == PartitionKindName(k)) {
      *kind = k;
      return true;
    }
  }
  return false;
}

std::vector<PartitionKind> PartitionTypeChoices(IPartitionMangerInterface& manager,
                                                uint64_t gapStart, int32_t* selected) {
  std::vector<PartitionKind> out;
  *selected = -1;
  if (manager.CanCreateLogical(gapStart)) {
    out.push_back(PartitionKind::kLogical);
    *selected = 0;
  }
  if (manager.CanCreatePrimary()) {
    out.push_back(PartitionKind::kPrimary);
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
  const FileSystemDescriptor* fs = FindFileSystemNamed(name.c_str());
  return fs != nullptr && (fs->formattable || fs->code == kFsFat16) ? fs->code : previous;
}

GapSlider SliderForGap(uint64_t gapBytes) {
  GapSlider s;
  s.minimum = 0;
  s.left = s.minimum;
  if (gapBytes > kMiB) {
    // The whole MiB the gap holds: a size rounded up would reach past the
    // gap, and the partition placed with it would not be unallocated space.
    s.maximum = static_cast<uint32_t>(std::min<uint64_t>(gapBytes / kMiB, kMaxMegabytes));
    s.inMegabytes = true;
  } else {
    const auto size = static_cast<float>(static_cast<double>(gapBytes) / kKiBInBytes);
    s.maximum = static_cast<uint32_t>(size + 0.5);
  }
  s.right = s.maximum;
  return s;
}

SizeLimits SizeLimitsFor(int32_t fileSystemType, uint32_t clusterBytes, int32_t bytesPerSector) {
  const uint64_t bps =
      bytesPerSector > 0 ? static_cast<uint64_t>(bytesPerSector) : kDefaultSectorBytes;
  const FileSystemDescriptor& fs = FormatRulesFor(fileSystemType);
  const uint64_t minimum = std::max(fs.minSectors, (clusterBytes / bps) * fs.minClusters);
  SizeLimits limits;
  limits.minMB = static_cast<uint32_t>(minimum * bps / kMiB);
  limits.maxMB = static_cast<uint32_t>(fs.maxSectors * bps / kMiB);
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

bool PartitionSizeWorks(int32_t fileSystemType, const std::string& clusterName,
                        int32_t bytesPerSector, uint64_t chosenSectors, uint64_t lostSectors) {
  if (bytesPerSector <= 0 || chosenSectors <= lostSectors) return false;
  const uint64_t bps = static_cast<uint64_t>(bytesPerSector);
  const uint64_t volume = chosenSectors - lostSectors;
  const uint32_t clusterBytes =
      ClusterSizeFromName(clusterName.c_str(), fileSystemType, bytesPerSector, chosenSectors);
  const uint64_t sectorsPerCluster = clusterBytes / bps;
  if (sectorsPerCluster == 0) return false;
  const FileSystemDescriptor& fs = FormatRulesFor(fileSystemType);
  if (volume < fs.minSectors || volume > fs.maxSectors) return false;
  const FileSystemFormatter& formatter = FormatterFor(fs.code);
  return formatter.clusterCountWorks == nullptr ||
         formatter.clusterCountWorks(volume, static_cast<uint32_t>(sectorsPerCluster),
                                     static_cast<uint32_t>(bps));
}

WorkingSizes WorkingSizesForGap(int32_t fileSystemType, const std::string& clusterName,
                                int32_t bytesPerSector, uint64_t gapBytes, uint64_t lostSectors) {
  WorkingSizes sizes;
  if (bytesPerSector <= 0) return sizes;
  const uint64_t bps = static_cast<uint64_t>(bytesPerSector);
  const uint64_t fsMaxSectors = FormatRulesFor(fileSystemType).maxSectors;
  const uint64_t top = std::min(gapBytes, (fsMaxSectors + lostSectors) * bps) / kMiB;
  auto works = [&](uint64_t mb) {
    return PartitionSizeWorks(fileSystemType, clusterName, bytesPerSector, mb * kMiB / bps,
                              lostSectors);
  };
  // The smallest size: the minimum of a fixed cluster size lies within a few
  // thousand MiB, and "Default" only grows its cluster where the larger one
  // still has enough clusters, so the first size that works is the minimum.
  uint64_t low = 1;
  while (low <= top && !works(low)) ++low;
  if (low > top) return sizes;
  // The largest: sizes that work end where a small cluster has too many
  // clusters; the cluster count grows with the size, so halve the range.
  uint64_t high = top;
  if (!works(high)) {
    uint64_t good = low;
    uint64_t bad = high;
    while (bad - good > 1) {
      const uint64_t mid = good + (bad - good) / 2;
      (works(mid) ? good : bad) = mid;
    }
    high = good;
  }
  sizes.any = true;
  sizes.minMB = static_cast<uint32_t>(low);
  sizes.maxMB = static_cast<uint32_t>(std::min<uint64_t>(high, kMaxMegabytes));
  return sizes;
}

namespace {

// The first character of text at *i, as the user typed it, for a message;
// *i moves past it. A byte that starts no whole UTF-8 character is named by
// its value.
std::string NameCharacterAt(const std::string& text, size_t* i) {
  const auto lead = static_cast<unsigned char>(text[*i]);
  char hex[64];
  if (lead < 0x20 || lead == 0x7F) {
    snprintf(hex, sizeof hex, "control character 0x%02X", lead);
    ++*i;
    return hex;
  }
  // The quoted names are built by appending: GCC's Release build warns
  // falsely (-Wrestrict) about chains of operator+ on short strings here.
  std::string named(1, '\'');
  if (lead < 0x80) {
    named += static_cast<char>(lead);
    named += '\'';
    ++*i;
    return named;
  }
  const size_t length = lead >= 0xF0 && lead < 0xF5   ? 4
                        : lead >= 0xE0 && lead < 0xF0 ? 3
                        : lead >= 0xC2 && lead < 0xE0 ? 2
                                                      : 0;
  bool whole = length != 0 && *i + length <= text.size();
  uint32_t code = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
  for (size_t k = 1; whole && k < length; ++k) {
    const auto c = static_cast<unsigned char>(text[*i + k]);
    whole = (c & 0xC0) == 0x80;
    code = (code << 6) | (c & 0x3F);
  }
  if (!whole) {
    snprintf(hex, sizeof hex, "byte 0x%02X (not a whole UTF-8 character)", lead);
    ++*i;
    return hex;
  }
  snprintf(hex, sizeof hex, " (U+%04X)", code);
  named.append(text, *i, length);
  named += '\'';
  named += hex;
  *i += length;
  return named;
}

}  // namespace

bool FatVolumeLabel(const std::string& label, std::string* stored, std::string* refused) {
  std::string upper;
  for (size_t i = 0; i < label.size();) {
    const auto c = static_cast<unsigned char>(label[i]);
    if (c < 0x20 || c >= 0x7F || std::strchr("*?.,;:/\\|+=<>[]\"", c) != nullptr) {
      *refused = "cannot hold " + NameCharacterAt(label, &i);
      return false;
    }
    upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
    ++i;
  }
  if (!upper.empty() && upper.find_first_not_of(' ') == std::string::npos) {
    *refused = "cannot be only spaces";
    return false;
  }
  *stored = upper;
  return true;
}

Placement PlaceInGap(uint64_t gapStart, int32_t bytesPerSector, uint32_t leftMB, uint32_t sizeMB) {
  const uint64_t bps =
      bytesPerSector > 0 ? static_cast<uint64_t>(bytesPerSector) : kDefaultSectorBytes;
  Placement p;
  p.startSector = gapStart + static_cast<uint64_t>(leftMB) * kMiB / bps;
  p.sectorCount = static_cast<uint64_t>(sizeMB) * kMiB / bps;
  return p;
}

}  // namespace zt
