// The sector interface every write to a disk goes through.
//
// Sector numbers are unsigned 64-bit; the caller passes the bytes-per-sector
// value with every call, the storage objects never store it. Results are 0 on
// success or the errno of the step that failed (never a negative code of the
// error table; callers translate). A transfer that moves no bytes fails.
#pragma once

#include <cstdint>

namespace zt {

class IDeviceOperateInterface {
 public:
  virtual ~IDeviceOperateInterface() = default;

  // Writes sectorCount sectors from buffer at firstSector, in pieces of at
  // most 256 sectors. sectorCount 0 writes nothing and returns 0.
  virtual uint32_t WriteSectors(const void* buffer, uint64_t firstSector, int32_t sectorCount,
                                int32_t bytesPerSector) = 0;

  // Reads sectorCount sectors into buffer; short reads are continued.
  virtual uint32_t ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                               int32_t bytesPerSector) = 0;

  // Makes sectorCount sectors from firstSector read as zeros. This default
  // writes zero buffers through WriteSectors; storages on a file or a block
  // device override it with the cheapest correct way the target offers
  // (zero-range or hole punching on an image file, BLKZEROOUT on a device).
  virtual uint32_t ZeroSectors(uint64_t firstSector, uint64_t sectorCount, int32_t bytesPerSector);

  // How many sectors from firstSector (at most sectorCount) are known to
  // read as zeros: a hole of an image file, or a range of a block device
  // this storage zeroed with the device's own zeroing command and has not
  // written since (the device guarantees zeros there). Such sectors need no
  // read test and no second zeroing. This default knows of none.
  virtual uint64_t HoleSectorsAt(uint64_t firstSector, uint64_t sectorCount,
                                 int32_t bytesPerSector) {
    (void)firstSector;
    (void)sectorCount;
    (void)bytesPerSector;
    return 0;
  }

  // Makes everything written so far durable on the medium before anything
  // written later: a formatter orders its writes with it, so that a volume
  // is never complete on the medium before all it refers to is. 0 or the
  // errno of the flush. This default (memory, nothing cached) does nothing.
  virtual uint32_t Flush() { return 0; }
};

}  // namespace zt
