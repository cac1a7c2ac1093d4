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
  const std::string& DevicePath() const { return devicePath_; }

  // The node of partition number (/dev/loopNpP), after telling the kernel
  // about it when it does not know it yet. 0 or errno.
  int32_t AddPartition(int32_t number, uint64_t startByte, uint64_t lengthBytes,
                       std::string* nodePath);

  // Ends this object's use of the device (the kernel detaches it when
  // nothing else holds it).
  void Release();

 private:
  int fd_ = -1;
  std::string devicePath_;
};

}  // namespace zt
