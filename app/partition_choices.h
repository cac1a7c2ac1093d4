// What the create/format dialog offers and how it turns its numbers into a
// partition: the lists (file systems, cluster sizes, partition types, drive
// letters), the label and number filters, the size slider of a gap in
// megabytes, the size limits of each file system, and the placement of the
// new partition in the gap.
//
// Both front ends use these, so a partition made from the command line is
// placed and limited exactly as one made in the dialog. Megabytes are MiB
// (1,048,576 bytes); sector products are computed in 64 bits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zt {

class IPartitionManagerItemInterface;
class IPartitionMangerInterface;

inline constexpr uint64_t kMiB = 1048576;

// The item's bytes per sector, 512 for an item that reports none: the one
// sector size every choice and the apply compute with.
int32_t SectorBytesOf(IPartitionManagerItemInterface& item);

// The formattable file systems of the file system table, in its order,
// each from the size it is offered at: "FAT32" when sectors >= 68,544, then
// "NTFS" when sectors >= 16,065.
std::vector<std::string> FileSystemChoices(uint64_t sectors);
// What the dialog lists: the rule above for 68,545 sectors ("FAT32", "NTFS").
std::vector<std::string> DialogFileSystemChoices();

// "Default", "512Bytes", "1K" ... "64K", without the sizes smaller than one
// sector of bytesPerSector (all of them for 512-byte sectors, or 0).
std::vector<std::string> ClusterSizeChoices(int32_t bytesPerSector = 0);
// Whether the named cluster size holds at least one sector ("Default" and
// names of no size always do); false with *refused naming both sizes.
bool ClusterFitsSectors(const std::string& clusterName, int32_t bytesPerSector,
                        std::string* refused);

// A new partition's kind, as the dialog's "Create As:" list names it:
// "Primary" and "Logic".
enum class PartitionKind { kPrimary, kLogical };
const char* PartitionKindName(PartitionKind kind);
// false for a name that is neither.
bool PartitionKindFromName(const std::string& name, PartitionKind* kind);

// Logical when a logical partition can be made at gapStart, then primary
// when a primary one can. *selected: the preselected index (logical when
// both are offered), -1 for an empty list.
std::vector<PartitionKind> PartitionTypeChoices(IPartitionMangerInterface& manager,
                                                uint64_t gapStart, int32_t* selected);

// The free letters as "X:", in ListFreeDriveLetters order.
std::vector<std::string> DriveLetterChoices();

// The label cut before its first \ / : * ? " < > | character.
std::string FilterLabel(const std::string& text);
// A number field cut before its first character that is not a digit.
std::string FilterDigits(const std::string& text);

// The code of a file system the program formats, by its exact name: 3, 4
// or 5 for "FAT16", "FAT32", "NTFS"; previous for any other name.
int32_t FileSystemTypeFromName(const std::string& name, int32_t previous);

// The slider of a gap: 0 .. maximum, both thumbs at the ends. A gap of 1 MiB
// or less would count in kilobytes; inMegabytes is false then and the
// numbers must not be used to place a partition.
struct GapSlider {
  bool inMegabytes = false;
  uint32_t minimum = 0;
  uint32_t maximum = 0;
  uint32_t left = 0;
  uint32_t right = 0;
};
GapSlider SliderForGap(uint64_t gapBytes);

// The smallest and largest partition of a file system, in whole MiB, by its
// row of the file system table: FAT32 (clusterBytes / bps) x 65,535 to
// 0xFFFFFF7F sectors, NTFS 16,065 to 0xFFFFFFFF sectors.
struct SizeLimits {
  uint32_t minMB = 0;
  uint32_t maxMB = 0;
};
SizeLimits SizeLimitsFor(int32_t fileSystemType, uint32_t clusterBytes, int32_t bytesPerSector);
// With the cluster size of clusterName for a partition as large as the gap.
SizeLimits SizeLimitsForGap(int32_t fileSystemType, const std::string& clusterName,
                            int32_t bytesPerSector, uint64_t gapSectors);

// The slider after the size limits: the maximum lowered to maxMB, never
// raised; the minimum gap between the thumbs is minMB.
uint32_t LimitedMaximum(const GapSlider& slider, const SizeLimits& limits);

// Whether a new partition formats: chosenSectors is the space taken from the
// gap (what the record's sector count holds), lostSectors the part of it
// that is not the volume (the EBR track of a logical partition, 0 for a
// primary one). The cluster size is the one the record gets for that space;
// the volume must lie within its file system's sizes and meet its
// formatter's cluster-count rule (FAT32: a count in FAT32's range by the FAT
// formatter's own layout arithmetic; NTFS: at least 16,065 sectors), with a
// cluster of at least one sector.
bool PartitionSizeWorks(int32_t fileSystemType, const std::string& clusterName,
                        int32_t bytesPerSector, uint64_t chosenSectors, uint64_t lostSectors);

// The sizes in whole MiB that a new partition in a gap can really have:
// maxMB is what fits the gap (never rounded up) and the file system allows,
// minMB the smallest size that formats with the cluster size it will get.
// any is false when no size works. Every size in between works in practice;
// PartitionSizeWorks decides a given one.
struct WorkingSizes {
  bool any = false;
  uint32_t minMB = 0;
  uint32_t maxMB = 0;
};
WorkingSizes WorkingSizesForGap(int32_t fileSystemType, const std::string& clusterName,
                                int32_t bytesPerSector, uint64_t gapBytes, uint64_t lostSectors);

// A FAT volume label as FAT stores it: letters in upper case. false, with
// *refused saying why ("cannot hold '+'"): the first character a FAT label
// cannot hold is named (control
// characters, * ? . , ; : / \ | + = < > [ ] ", anything beyond ASCII, a
// byte that is not a whole UTF-8 character), or for a label of only spaces.
bool FatVolumeLabel(const std::string& label, std::string* stored, std::string* refused);

// Start sector and sector count of a partition leftMB into the gap and
// sizeMB long.
struct Placement {
  uint64_t startSector = 0;
  uint64_t sectorCount = 0;
};
Placement PlaceInGap(uint64_t gapStart, int32_t bytesPerSector, uint32_t leftMB, uint32_t sizeMB);

}  // namespace zt
