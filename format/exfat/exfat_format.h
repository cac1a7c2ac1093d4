// Writes an empty exFAT volume onto a partition of a disk.
//
// Everything is computed and built in memory first (layout, boot region, FAT
// and bitmap heads, up-case table, root directory); only then is the volume
// written, through the disk's whole-disk storage at absolute sectors. A
// failure before the first write leaves the disk untouched; a failed write,
// zeroing or flush ends the format and Failure() says which call failed, at
// which sector and with which error. The writes go in an order that never
// leaves a boot sector describing a volume that is not all there: the old
// boot sectors (the first 24 sectors, which hold those of FAT32, NTFS and
// exFAT, and the partition's last sector, NTFS's backup) are zeroed and
// flushed; the FAT, the system clusters and the gaps before them are zeroed;
// the nonzero heads of FAT and bitmap, the up-case table, the root directory
// and the sectors of both boot regions that describe nothing by themselves
// (extended boot sectors, OEM parameters, reserved) are written and flushed;
// the backup region's checksum and boot sector, then the main region's, come
// last, flushed again. Zero ranges go through ZeroSectors
// (hole punching or the device's zeroing command), never as written zeros,
// and are passed over where the storage knows they read as zeros already (a
// flush with nothing sent before it is passed over too).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/exfat/exfat_format_options.h"
#include "format/exfat/exfat_volume_layout.h"
#include "format/format_report.h"

namespace zt {

class IDiskManagerItemInterface;
class IDeviceOperateInterface;

class CExfatFormat : public FormatReport {
 public:
  // startSector and sectorCount are absolute on the disk. Returns 0;
  // kErrInvalidParams for a disk, range, cluster size or label that cannot
  // make a volume (nothing written); kErrFormatVolume for a volume too small
  // or too large for exFAT (nothing written) and for a failed disk call.
  // Never throws.
  int32_t Format(IDiskManagerItemInterface* disk, uint64_t startSector, uint64_t sectorCount,
                 const ExfatFormatOptions& options);

  // The layout of the last Format (valid once it got past layout).
  const exfat::VolumeLayout& Layout() const { return m_layout; }

 private:
  int32_t FormatUnguarded(IDiskManagerItemInterface* disk, uint64_t startSector,
                          uint64_t sectorCount, const ExfatFormatOptions& options);
  // Each returns 0 or the errno of the failed call, noted in m_failure.
  uint32_t ClearOldBootSectors();
  uint32_t ZeroSystemAreas();
  uint32_t WriteSystemData();
  uint32_t WriteBootRegions();
  uint32_t Write(const std::vector<uint8_t>& data, uint64_t volumeSector);
  uint32_t WriteSectors(const uint8_t* data, uint64_t sectors, uint64_t volumeSector);
  uint32_t Zero(uint64_t volumeSector, uint64_t sectors);
  uint32_t Flush();

  IDeviceOperateInterface* m_storage = nullptr;
  uint64_t m_start = 0;
  exfat::VolumeLayout m_layout;
  std::vector<uint8_t> m_bootRegion;
  std::vector<uint8_t> m_fatHead;
  std::vector<uint8_t> m_bitmapHead;
  std::vector<uint8_t> m_upCase;
  std::vector<uint8_t> m_rootDirectory;
  // A write or zeroing was sent since the last flush.
  bool m_unflushed = false;
};

}  // namespace zt
