// The geometry view of a disk manager item: heads, sectors per track and the
// sector size, as the partition model and the formatters need them.
#pragma once

#include <cstdint>

namespace zt {

// Deliberately without a virtual destructor: it is only ever a second base of
// a disk manager item and is never deleted through this type.
class IDiskGeometry {
 public:
  virtual int32_t GetTracksPerCylinder() const = 0;
  virtual int32_t GetSectorsPerTrack() const = 0;
  virtual int32_t GetBytesPerSector() const = 0;

 protected:
  ~IDiskGeometry() = default;
};

}  // namespace zt
