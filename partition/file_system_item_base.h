// What the five file system item classes share: the disk's sector size, a
// boot sector image (zero until ReadBootSector or SetBootSectorImage fills
// it) and the partition-relative storage, which the item owns. The image is
// allocated only when filled: a listing makes an item for every partition
// of every disk and fills none of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "disk/device_operate_interface.h"
#include "partition/file_system_item_interface.h"

namespace zt {

class CFileSystemItemBase : public IFileSystemItemInterface {
 public:
  static constexpr size_t kBootSectorImageSize = 4096;

  // Takes ownership of storage (which may be null).
  CFileSystemItemBase(IDeviceOperateInterface* storage, int32_t bytesPerSector);

  IDeviceOperateInterface* GetStorage() override { return m_pStorage.get(); }
  bool IsBootSectorInvalid() const override { return false; }

  // Loads the partition's sector 0 (at most 4096 bytes of it) into the boot
  // sector image. 0 or the storage's errno; EINVAL without storage.
  uint32_t ReadBootSector();
  // Copies size bytes (at most 4096) into the image; the rest becomes zero.
  void SetBootSectorImage(const void* data, size_t size);
  // kBootSectorImageSize bytes, all zero while the image was never filled.
  const uint8_t* GetBootSectorImage() const;
  int32_t GetBytesPerSector() const { return m_nBytesPerSector; }

 protected:
  int32_t m_nBytesPerSector;
  std::unique_ptr<uint8_t[]> m_bootSector;  // null: all zero
  std::unique_ptr<IDeviceOperateInterface> m_pStorage;
};

}  // namespace zt
