// Reads a drive's MBR layout for the disk layer, remembering the answer
// within one ListingScope: the volume list and the partition model both
// need every listed drive's table during one refresh, and the second
// reading would cost one read per extended boot record again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/partition_layout_record.h"
#include "disk/table_findings.h"

namespace zt {

class IDeviceOperateInterface;

// As ReadMbrTable, for drive diskNumber (whose path keys the memory).
// findings may be null. Outside a listing scope the disk is always read.
int32_t ReadDriveLayout(int32_t diskNumber, const std::string& path, IDeviceOperateInterface& disk,
                        int32_t bytesPerSector, uint64_t totalSectors,
                        std::vector<PartitionLayoutRecord>& out, TableFindings* findings);

}  // namespace zt
