/*
 * Turns the alignment choice into sector numbers for a gap. AlignmentSetting gets the choice from
 * the settings file through ParseAlignment, while UsableGapSpace and BootRecordSpace take it as an
 * argument. Both need the same value, since one fixes where the space begins and the other how
 * much of its front a logical partition gives up.
 */
#include "app/partition_alignment.h"

#include <strings.h>

#include "app/disk_autoplay.h"
#include "app/partition_choices.h"
#include "base/diagnostics.h"
#include "disk/private_profile.h"
#include "partition/partition_entry_interface.h"
#include "partition/partition_manager_item_interface.h"

namespace zt {

namespace {

constexpr const char* kSection = "Partitions";
constexpr const char* kKey = "Alignment";

// The sectors of 1 MiB.
uint64_t MiBSectors(IPartitionManagerItemInterface& gap) {
  // SectorBytesOf falls back to 512, so this never divides by zero; 512-byte sectors give 2048,
  // 4096-byte ones 256.
  return kMiB / static_cast<uint64_t>(SectorBytesOf(gap));
}

}  // namespace

bool ParseAlignment(const std::string& text, PartitionAlignment* alignment) {
  if (strcasecmp(text.c_str(), "1MiB") == 0) {
    *alignment = PartitionAlignment::kMiB;
    return true;
  }
  if (strcasecmp(text.c_str(), "track") == 0) {
    *alignment = PartitionAlignment::kTrack;
    return true;
  }
  return false;
}

PartitionAlignment AlignmentSetting() {
  const std::string path = SettingsFilePath();
  if (path.empty()) return PartitionAlignment::kTrack;
  const std::string value = GetPrivateProfileString(path, kSection, kKey, "");
  PartitionAlignment alignment = PartitionAlignment::kTrack;
  // A failed parse leaves alignment untouched, so the kTrack set above stands.
  if (!value.empty() && !ParseAlignment(value, &alignment))
    Diag("settings: %s=%s in [%s] is neither 1MiB nor track; new partitions start on tracks", kKey,
         value.c_str(), kSection);
  return alignment;
}

GapSpace UsableGapSpace(IPartitionManagerItemInterface& gap, PartitionAlignment alignment) {
  GapSpace space;
  space.firstSector = gap.GetStartSector();
  space.bytes = gap.GetTotalBytes();
  if (alignment == PartitionAlignment::kTrack) return space;
  const uint64_t unit = MiBSectors(gap);
  const uint64_t end = gap.GetStartSector() + gap.GetSectorCount();
  // Rounds up to a multiple of unit: with 2048, a start of 63 becomes 2048, and 2048 stays.
  const uint64_t first = (gap.GetStartSector() + unit - 1) / unit * unit;
  space.firstSector = first;
  // Rounding can pass the end of a small gap, where the unsigned subtraction would wrap to a huge
  // size.
  space.bytes = first < end ? (end - first) * static_cast<uint64_t>(SectorBytesOf(gap)) : 0;
  return space;
}

uint64_t BootRecordSpace(IPartitionManagerItemInterface& gap, PartitionAlignment alignment,
                         bool primary) {
  if (primary) return 0;
  if (alignment == PartitionAlignment::kMiB) return MiBSectors(gap);
  // A free region's hidden sectors are the track an EBR would take.
  return gap.GetPartitionEntry() != nullptr ? gap.GetPartitionEntry()->GetHiddenSectors() : 0;
}

}  // namespace zt
