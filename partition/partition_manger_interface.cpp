/*
 * Supplies the defaults for managers that override neither the checks nor the drive.
 */
#include "partition/partition_manger_interface.h"

namespace zt {

int32_t IPartitionMangerInterface::CheckCreate(int32_t, uint64_t, uint64_t, int32_t, std::string*) {
  return 0;
}

int32_t IPartitionMangerInterface::CheckFormat(uint64_t, std::string*) { return 0; }

const DriveSpec& IPartitionMangerInterface::GetDrive() {
  // Static, so the returned reference outlives the call.
  static const DriveSpec kNoDrive;
  return kNoDrive;
}

}  // namespace zt
