// Writes an empty NTFS 3.1 volume onto a partition of a disk.
//
// Everything is computed and built in memory first (layout, boot sector,
// MFT, root index, $AttrDef, $UpCase, $Secure, bitmaps); only then is the
// volume written, through the disk's whole-disk storage at absolute sectors
// (partition start + cluster x sectors per cluster). A failure before the
// first write leaves the disk untouched; a failed write or flush ends the
// format with -13, and Failure() says which call failed, at which sector
// and with which error. Runs of zero sectors go through ZeroSectors instead of
// being written. The writes go in an order that never leaves a boot sector
// describing a volume that is not all there: the old boot sectors are
// zeroed and flushed, every zero run is zeroed, the rest is written and
// flushed, and the boot sector's backup and then the boot sector come last,
// flushed again.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "format/format_report.h"
#include "format/ntfs/ntfs_format_options.h"
#include "format/ntfs/ntfs_volume_layout.h"

namespace zt {

class IDiskManagerItemInterface;
class IDeviceOperateInterface;

class CFormatNTFS_Working : public FormatReport {
 public:
  virtual ~CFormatNTFS_Working() = default;

  // startSector and sectorCount are absolute on the disk; hiddenSectors goes
  // into the boot sector. Returns 0, -1, -13, -16 or -17; never throws.
  virtual int32_t Format(IDiskManagerItemInterface* disk, uint64_t startSector,
                         uint64_t sectorCount, uint32_t hiddenSectors,
                         const NtfsFormatOptions& options);

  // The volume figures of the last Format (valid once it got past layout).
  const ntfs::NtfsVolumeLayout& Layout() const { return m_layout; }

 private:
  struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  using Buffer = std::unique_ptr<uint8_t, FreeDeleter>;

  int32_t FormatUnguarded(IDiskManagerItemInterface* disk, uint64_t startSector,
                          uint64_t sectorCount, uint32_t hiddenSectors,
                          const NtfsFormatOptions& options);
  // One stretch of the volume to write: bytes (whole sectors) at an
  // absolute sector. When data is a bitmap's bytes, the bitmap says which
  // of them are known zero without reading them.
  struct Piece {
    const uint8_t* data;
    uint64_t bytes;
    uint64_t sector;
    const ntfs::ClusterBitmap* bitmap = nullptr;
  };
  // The metadata files built from constant data, padded to whole sectors.
  struct FileImages {
    std::vector<uint8_t> attrDef;
    std::vector<uint8_t> upCase;
    std::vector<uint8_t> sds;
    std::vector<uint8_t> rootSecurity;
  };

  // Takes the storage, geometry and start of the disk and checks that the
  // volume lies on it. 0 or -1.
  int32_t TakeDisk(IDiskManagerItemInterface* disk, uint64_t startSector, uint64_t sectorCount,
                   int32_t* bytesPerSector);
  // $Boot from its template with the fields of the layout. 0 or -16.
  int32_t BuildBootBuffer(uint32_t hiddenSectors);
  // The root directory's index block. 0, -13 or -16.
  int32_t BuildIndexBuffer();
  // $AttrDef, $UpCase, $SDS and the root's descriptor. 0 or -13.
  int32_t BuildFileImages(FileImages* files) const;
  // Which part of a region a pass writes: its long zero runs (zeroed) or
  // the rest (written).
  enum class RegionPass { kZeros, kData };

  // Every write of the volume in order; the first failure ends it with -13.
  int32_t WriteVolume(const FileImages& files);
  // Zeroes the boot sector and backup places of any earlier volume of the
  // partition and flushes. 0 or -13.
  int32_t ClearOldBootSectors();
  int32_t FlushStorage();
  // One pass over the pieces in order; the data pass reports progress
  // after each. 0 or -13.
  int32_t WritePieces(const Piece* pieces, size_t count, RegionPass pass);
  // Fills the MFT buffer with every record of the new MFT. 0 or -16 (-13
  // when a record does not fit).
  int32_t BuildMftRecords();
  // Writes bytes (a multiple of the sector size) at the absolute sector;
  // long all-zero stretches are zeroed instead of written, by the zeros
  // pass, the rest by the data pass. 0 or an errno, the failed call noted.
  uint32_t WriteRegion(const Piece& piece, RegionPass pass);
  // The whole $LogFile as 0xFF bytes, in requests of kLogRequestBytes. 0 or
  // an errno, the failed call noted.
  uint32_t WriteLogFile();
  // The storage's calls, each noting its failure with what the format has
  // left so far. 0 or the errno.
  uint32_t Write(const uint8_t* data, uint64_t sector, uint64_t sectors);
  uint32_t Zero(uint64_t sector, uint64_t sectors);
  uint64_t SectorOfLcn(uint64_t lcn) const { return m_start + lcn * m_layout.sectorsPerCluster; }

  int32_t m_heads = 255;
  int32_t m_sectorsPerTrack = 63;
  uint64_t m_start = 0;
  uint64_t m_sectorCount = 0;
  ntfs::NtfsVolumeLayout m_layout;
  Buffer m_bootBuffer;
  Buffer m_indexBuffer;
  Buffer m_mftBuffer;
  uint64_t m_formatTime = 0;
  std::u16string m_label;
  IDeviceOperateInterface* m_storage = nullptr;
};

}  // namespace zt
