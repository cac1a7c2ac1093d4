// CFatFormat writes an empty FAT12, FAT16 or FAT32 file system onto one
// partition through the partition's own storage (sector 0 = the partition's
// boot sector). One object formats one partition once: construct on a
// request, call Format, destroy. The layout is computed and checked before
// the first byte is written. The writes then go in an order that never
// leaves a boot sector describing a volume that is not all there: the old
// boot sectors and the FAT area are zeroed and flushed, the FAT area is
// read-tested, the FAT heads, root directory and the rest of the boot region
// are written and flushed, and the boot sectors come last, flushed again.
#pragma once

#include <cstdint>
#include <functional>

#include "base/layout/fat_layout.h"
#include "format/fat/fat_geometry.h"
#include "format/fat_format_request.h"
#include "format/format_report.h"

namespace zt {

class IDeviceOperateInterface;
class IDiskManagerItemInterface;
class IPartitionManagerItemInterface;

class CFatFormat : public FormatReport {
 public:
  // Finds the disk manager item of a disk number; null when there is none.
  using DiskLookup = std::function<IDiskManagerItemInterface*(int32_t diskNumber)>;

  // request and its partition must outlive the formatter. findDisk resolves
  // the partition's disk number (the dispatcher passes DiskManager's lookup).
  CFatFormat(const FatFormatRequest* request, DiskLookup findDisk);
  virtual ~CFatFormat();

  CFatFormat(const CFatFormat&) = delete;
  CFatFormat& operator=(const CFatFormat&) = delete;

  // 0 when the whole file system has been written and flushed; -8 or -9
  // when the volume's cluster count does not fit the FAT type (nothing
  // written, unless unreadable FAT sectors grew the reserved area); -14 for
  // every other failure. Never throws.
  int32_t Format();

  // The layout of the last Format, for callers that report it.
  uint32_t GetReservedSectors() const { return m_reservedSectors; }
  uint32_t GetFatSectors() const { return m_fatSectors; }
  uint32_t GetClusterCount() const { return m_clusterCount; }
  uint32_t GetRootCluster() const { return m_rootCluster; }
  const uint8_t* GetBootSector() const { return m_bootSector; }
  // Failure() names the sectors of a failed call on the whole disk.

 private:
  int32_t FormatUnguarded();
  // 0, or -8/-9 for a cluster count outside the FAT type, or -14.
  int32_t ComputeFatLayout();
  int32_t CheckClusterCount(const fat::FatLayoutPlan& plan) const;
  bool ReadTestFatArea();
  // Reads count sectors from first, stepSectors per request into buffer,
  // passing over those known to read as zeros.
  bool ReadTestRange(uint64_t first, uint64_t count, uint64_t stepSectors, uint8_t* buffer);
  bool PrepareFatTable(uint8_t* fat, uint64_t fatBufferBytes);
  // Zeroes the reserved and FAT areas of the plan (the reserved area as
  // large as finalReservedSectors) and the partition's last sector, then
  // flushes: no old boot sector (nor backup) survives.
  bool ClearOldVolume(uint32_t finalReservedSectors);
  // Zeroes the sectors of the range that are not known to be zero already.
  bool ZeroUnlessZero(uint64_t sector, uint64_t count);
  bool ZeroFatCopiesAndRoot();
  bool WriteFatHeads(const uint8_t* fat, uint64_t fatBufferBytes);
  uint64_t RootDirectorySector() const;
  uint64_t RootDirectorySectors() const;
  bool WriteRootDirectory();
  // FAT32's FSInfo, third boot sector and continuation sector, with the
  // backups of the first two; nothing on FAT12/16.
  bool WriteBootRegionRest();
  // The boot sector (and on FAT32 its backup), written last.
  bool WriteBootSectors();
  bool Flush();
  // The volume-label entry at the start of the root directory buffer e.
  void BuildLabelEntry(uint8_t* e) const;
  void SetBootSectorFields(uint32_t heads, uint32_t hiddenSectors, uint32_t serial);
  // Writes one 512-byte image as a whole sector (zeros after the image).
  bool WriteImageSector(const uint8_t* image, uint64_t sector);
  bool Write(const void* buffer, uint64_t sector, uint64_t count);
  bool Zero(uint64_t sector, uint64_t count);
  // Reads count sectors; a failure is kept as the last failed read, which
  // ends the format only where nothing else can be tried.
  bool Read(void* buffer, uint64_t sector, uint64_t count);
  // Keeps a failed call (sector relative to the partition) with what the
  // format has left so far.
  void NoteFailure(FormatFailure* into, FormatFailure::Call call, uint64_t sector, uint64_t count,
                   uint32_t error) const;

  IPartitionManagerItemInterface* m_pPartition = nullptr;
  const FatFormatRequest* m_pRequest = nullptr;
  uint32_t m_rootCluster = 0;
  char m_label[12] = {};
  uint32_t m_totalSectors = 0;
  uint32_t m_sectorsPerCluster = 0;
  uint32_t m_fatType = 0;
  uint8_t m_bootSector[fat::kBootImageSize] = {};
  uint32_t m_clusterCount = 0;
  uint32_t m_reservedSectors = 0;
  uint32_t m_fatSectors = 0;
  uint32_t m_rootDirSectors = 0;
  uint32_t m_bytesPerSector = 0;
  float m_entrySize = 0;

  // Clusters PrepareFatTable marked bad before it found the root cluster.
  uint32_t m_badClusters = 0;
  IDeviceOperateInterface* m_pStorage = nullptr;
  DiskLookup m_findDisk;
  // Where the partition starts on its disk, for the sectors of a failure.
  uint64_t m_partitionStart = 0;
  FormatFailure m_lastRead;
};

}  // namespace zt
