#include "disk/disk_signature.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "base/byte_order.h"
#include "base/diagnostics.h"
#include "base/layout/mbr_layout.h"
#include "base/layout/mbr_sector.h"
#include "disk/drive_file.h"
#include "disk/platform/drive_lock.h"

namespace zt {

uint32_t MakeDiskSignature() {
  static uint64_t counter = 0;
  ++counter;
  const uint32_t seed = static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)) + counter);
  std::srand(seed);
  // The scaling below expects a 15-bit value (0..32767); glibc's rand()
  // goes up to 2^31 - 1, so only its low 15 bits are used, which keeps the
  // signature between 4096 and 268439551.
  const int r = std::rand() % 32768;
  const double value = (r / 32767.0) * 268435455.0 + 4096.0;
  return static_cast<uint32_t>(static_cast<int64_t>(value));
}

namespace {

// No disk signature and four empty slots: nothing has been written since the
// disk was found uninitialised.
bool IsBlankTable(const uint8_t* sector0) {
  return LoadLE32(sector0 + kMbrDiskSignatureOffset) == 0 &&
         std::all_of(sector0 + kMbrTableOffset,
                     sector0 + kMbrTableOffset + kMbrSlotCount * kMbrSlotSize,
                     [](uint8_t b) { return b == 0; });
}

}  // namespace

void BuildEmptyMbr(uint8_t* sector0, uint32_t signature) {
  StoreLE32(sector0 + kMbrDiskSignatureOffset, signature);
  StoreLE16(sector0 + kMbrReservedOffset, 0);
  std::memset(sector0 + kMbrTableOffset, 0, kMbrSlotCount * kMbrSlotSize);
  SetBootSignature(sector0);
}

bool InitializeDisk(const DriveSpec& driveSpec, uint32_t signature) {
  if (driveSpec.path.empty()) return false;
  DriveFile drive;
  // Exclusive: a block device the kernel or a mount still uses is left alone.
  uint32_t rc = drive.OpenPath(driveSpec.path, false, NodeAccess::kExclusive);
  if (rc == 0 && drive.IsReadOnly()) rc = EROFS;
  if (rc != 0) {
    Diag("%s: cannot initialise: %s", driveSpec.path.c_str(), std::strerror(static_cast<int>(rc)));
    return false;
  }
  int32_t bytesPerSector = driveSpec.sectorSize;
  if (drive.IsBlockDevice() &&
      (ReadBlockSectorSize(drive.Fd(), &bytesPerSector) != 0 || bytesPerSector < 512))
    bytesPerSector = 512;
  // The write is made under the drive's lock, like every other, and only
  // to a sector 0 that is still blank now that the lock is held: another
  // program may have written a table since the disk was probed, through
  // this path or another of the same medium.
  const DriveLock lock = LockDrive(driveSpec.path, std::chrono::milliseconds(0));
  if (!lock.IsHeld()) {
    Diag("%s: locked by another program; not initialised", driveSpec.path.c_str());
    return false;
  }
  std::vector<uint8_t> sector(static_cast<size_t>(bytesPerSector));
  rc = drive.ReadSectors(sector.data(), 0, 1, bytesPerSector);
  if (rc == 0 && !IsBlankTable(sector.data())) {
    Diag("%s: no longer blank; not initialised", driveSpec.path.c_str());
    return false;
  }
  if (rc == 0) {
    BuildEmptyMbr(sector.data(), signature);
    rc = drive.WriteSectors(sector.data(), 0, 1, bytesPerSector);
  }
  if (rc == 0) rc = drive.Flush();
  if (rc != 0) {
    Diag("%s: initialising sector 0 failed: %s", driveSpec.path.c_str(),
         std::strerror(static_cast<int>(rc)));
  }
  return rc == 0;
}

}  // namespace zt
