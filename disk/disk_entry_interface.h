// The fixed facts of one listed drive: size, geometry, number and type.
#pragma once

#include <cstdint>

namespace zt {

class IDiskEntryInterface {
 public:
  virtual ~IDiskEntryInterface() = default;
  virtual uint64_t GetTotalSectors() const = 0;
  virtual uint64_t GetFirstSector() const = 0;  // always 0
  virtual uint64_t GetLastSector() const = 0;   // total sectors - 1
  virtual int32_t GetBytesPerSector() const = 0;
  virtual int32_t GetTracksPerCylinder() const = 0;  // heads
  virtual int32_t GetSectorsPerTrack() const = 0;
  virtual int32_t GetReserved() const = 0;  // always 0
  virtual int32_t GetDiskNumber() const = 0;
  virtual int32_t GetDiskType() const = 0;  // kDiskTypeMbr or kDiskTypeRemovableMedia when listed
};

}  // namespace zt
