/*
 * Default answers for items that override nothing: default-built findings, a drive without a path,
 * and no objection to a write.
 */
#include "disk/disk_manager_item_interface.h"

namespace zt {

const TableFindings& IDiskManagerItemInterface::GetTableFindings() const {
  // Static because the returned reference must outlive the call.
  static const TableFindings kSound;
  return kSound;
}

const DriveSpec& IDiskManagerItemInterface::GetDrive() const {
  static const DriveSpec kNoDrive;
  return kNoDrive;
}

std::string IDiskManagerItemInterface::FirstTableProblem() const {
  const TableFindings& f = GetTableFindings();
  return f.problems.empty() ? std::string() : f.problems.front();
}

// why is left untouched, so it means something only after false.
bool IDiskManagerItemInterface::KernelCanFollow(const std::vector<PartitionLayoutRecord>&,
                                                std::string*) {
  return true;
}

bool IDiskManagerItemInterface::NothingInUseOver(uint64_t, uint64_t, std::string*) { return true; }

}  // namespace zt
