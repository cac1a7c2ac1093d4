// One open drive: an image file or a block device.
//
// A drive is opened as platform/drive_node.h opens a node: read-write where
// it may be written, else read-only, when every write answers EROFS, the
// write-protected code; a path that is neither a regular file nor a block
// device is refused with ENOTBLK without being opened. A DriveFile remembers its drive, so a
// transfer on a drive whose open failed tries the open again. All sector numbers here are absolute.
#pragma once

#include <cstdint>
#include <string>

#include "disk/drive_spec.h"
#include "disk/platform/drive_node.h"

namespace zt {

class DriveFile {
 public:
  DriveFile() = default;
  // Remembers the drive without opening it: the first transfer opens it.
  explicit DriveFile(const DriveSpec& drive) : m_path(drive.path) {}
  ~DriveFile() { Close(); }
  DriveFile(const DriveFile&) = delete;
  DriveFile& operator=(const DriveFile&) = delete;

  // Opens the drive (ENXIO for no drive, one with an empty path), or a path
  // directly. readOnly asks for a read-only open from the start; kExclusive
  // opens a block device O_EXCL (refused while it or one of its partitions
  // is in use). 0 or an errno.
  uint32_t Open(const DriveSpec& drive, bool readOnly = false);
  uint32_t OpenPath(const std::string& path, bool readOnly = false,
                    NodeAccess access = NodeAccess::kShared);
  // Opens the remembered drive when not open yet.
  uint32_t EnsureOpen();
  void Close();

  bool IsOpen() const { return m_fd >= 0; }
  int Fd() const { return m_fd; }
  const std::string& Path() const { return m_path; }
  bool IsReadOnly() const { return m_readOnly; }
  bool IsBlockDevice() const { return m_isBlockDevice; }
  // Size of the image file or device in bytes, as found at the open.
  uint64_t SizeBytes() const { return m_sizeBytes; }

  // Sector transfers with the loops of fd_transfer.h; writes go in pieces of
  // 256 sectors. They open the drive first when it is not open.
  uint32_t ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                       int32_t bytesPerSector);
  uint32_t WriteSectors(const void* buffer, uint64_t firstSector, int32_t sectorCount,
                        int32_t bytesPerSector);
  // Zeroes a range the cheap way: on an image the range becomes a punched
  // hole (zero-range where the file system cannot punch), so zeroed space
  // occupies nothing; BLKZEROOUT on a device. ENOTSUP when neither works
  // here; the caller then writes zeros itself.
  uint32_t ZeroSectors(uint64_t firstSector, uint64_t sectorCount, int32_t bytesPerSector);

  // How many whole sectors from firstSector (at most sectorCount) are known
  // to read as zeros: a hole of an image file, or on a block device the
  // range this drive last zeroed with BLKZEROOUT (which guarantees zeros)
  // minus anything written since. 0 for data, or when the drive cannot be
  // opened.
  uint64_t HoleSectorsAt(uint64_t firstSector, uint64_t sectorCount, int32_t bytesPerSector);

  // Flushes written data to the medium: fsync, and BLKFLSBUF on a device so
  // that no stale block cache survives. 0 or the errno of the fsync.
  uint32_t Flush();
  // Makes the data written so far durable (fdatasync) and keeps the cache:
  // the ordering point between steps of one job. 0 or the errno.
  uint32_t SyncData();

 private:
  // Drops the part of the remembered zeroed range a write of bytes at
  // offset touches.
  void ForgetZeroed(uint64_t offset, uint64_t bytes);

  int m_fd = -1;
  std::string m_path;
  bool m_readOnly = false;
  bool m_isBlockDevice = false;
  uint64_t m_sizeBytes = 0;
  // Bytes [m_zeroedBegin, m_zeroedEnd) of a block device read as zeros:
  // zeroed by the device and not written since.
  uint64_t m_zeroedBegin = 0;
  uint64_t m_zeroedEnd = 0;
};

}  // namespace zt
