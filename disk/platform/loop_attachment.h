// A loop device over a disk image, so the partitions of an image file can be
// mounted like those of a real disk.
//
// The device is set up with autoclear: the kernel detaches it when its last
// user goes, so a mounted partition keeps it alive and an unmount (or a
// failed mount) leaves nothing behind. This object is such a user while it
// lives; it must outlive the mount it serves. Partitions are told to the
// kernel one by one (the kernel of a loop device parses no table itself).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/partition_layout_record.h"

namespace zt {

class LoopAttachment {
 public:
  LoopAttachment() = default;
  ~LoopAttachment();
  LoopAttachment(const LoopAttachment&) = delete;
  LoopAttachment& operator=(const LoopAttachment&) = delete;

  // Uses the loop device that already shows the whole image (offset 0), or
  // sets up a free one. 0 or errno (ENODEV without loop support).
  int32_t Attach(const std::string& imagePath, int32_t sectorSize);

  // /dev/loopN, empty before Attach.
  const std::string& DevicePath() const { return m_devicePath; }

  // Tells the kernel the partitions of the image's table (records as the
  // disk item lists them). 0 or the errno of the first failed step.
  int32_t SyncPartitions(const std::vector<PartitionLayoutRecord>& records, int32_t bytesPerSector);

  // The node of partition number: /dev/loopNpP.
  std::string PartitionNode(int32_t number) const;

  // Ends this object's use of the device (the kernel detaches it when
  // nothing else holds it).
  void Release();

 private:
  int m_fd = -1;
  std::string m_devicePath;
};

}  // namespace zt
