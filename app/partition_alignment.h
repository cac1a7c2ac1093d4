// Where new partitions start in a gap. By default on the disk's track
// boundaries, as the table has always placed them: at the gap's first
// sector, a logical partition one track (the gap's hidden sectors) after
// its EBR. On request on 1 MiB boundaries, as flash media are fastest
// with: the first whole MiB of the gap, and a logical partition's EBR on a
// boundary with the partition on the next one, so every new partition and
// EBR starts on a multiple of 1 MiB and every size stays whole MiB.
//
// The alignment is a choice of the create (CreateChoices); the command
// line takes it from --align, the dialog from the setting Alignment=1MiB
// in section [Partitions] of the settings file.
#pragma once

#include <cstdint>
#include <string>

namespace zt {

class IPartitionManagerItemInterface;

enum class PartitionAlignment { kTrack, kMiB };

// "1MiB" (any case) gives kMiB, "track" (any case) kTrack; false for
// anything else.
bool ParseAlignment(const std::string& text, PartitionAlignment* alignment);

// The setting's value in the settings file (SettingsFilePath); kTrack when
// the file or the value is missing, or the value is not one ParseAlignment
// takes (traced).
PartitionAlignment AlignmentSetting();

// The part of a gap new partitions are placed in: its first sector and its
// length in bytes (0 when no boundary lies inside the gap).
struct GapSpace {
  uint64_t firstSector = 0;
  uint64_t bytes = 0;
};
GapSpace UsableGapSpace(IPartitionManagerItemInterface& gap, PartitionAlignment alignment);

// The sectors of the chosen space in front of a new logical partition,
// where its EBR lies: the gap's track, or 1 MiB; 0 for a primary one.
uint64_t BootRecordSpace(IPartitionManagerItemInterface& gap, PartitionAlignment alignment,
                         bool primary);

}  // namespace zt
