// Writes a whole MBR layout: the MBR with up to four slots and one extended
// boot record per logical partition. EBRs are written before the MBR, so an
// interrupted write never leaves an MBR that points at a missing chain.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/partition_layout_record.h"

namespace zt {

class IDeviceOperateInterface;

struct MbrDiskFacts {
  int32_t bytesPerSector = 512;
  uint64_t totalSectors = 0;
  uint32_t diskSignature = 0;
  int32_t heads = 255;           // for the CHS fields
  int32_t sectorsPerTrack = 63;  // for the CHS fields
};

// Where a layout write stopped, for the message that reports it.
struct MbrWriteFailure {
  std::string step;        // "reading the MBR", "writing the EBR at sector 2048", ...
  int error = 0;           // the errno
  int sectorsWritten = 0;  // table sectors written before it
};

// records in increasing start sector, none of type 0. Returns 0; -19 when a partition starts
// or ends beyond sector 2^32 - 1; -1 for a layout that cannot be written
// (more than 62 logicals, overlaps, beyond the disk), refused before any
// write; -3 when the disk is write-protected (EROFS, EPERM, EACCES from a
// write); otherwise the errno of the failed write. A failed read or write
// also fills *failure when given.
int32_t WriteMbrLayout(IDeviceOperateInterface& disk, const MbrDiskFacts& facts,
                       const std::vector<PartitionLayoutRecord>& records,
                       MbrWriteFailure* failure = nullptr);

// What WriteMbrLayout checks before its first write: 0 when records can be
// written as a table, else its refusal code (-19 or -1). Nothing is read or
// written.
int32_t ValidateMbrLayout(const MbrDiskFacts& facts,
                          const std::vector<PartitionLayoutRecord>& records);

}  // namespace zt
