// Reads an MBR partition table and its chain of extended boot records.
//
// The table is outside input: the reader never trusts a pointer in it. A
// chain that loops, leaves the disk or the extended partition, entries that
// overlap, have zero length or run past the end of the disk are dropped (or
// the chain is cut there) and each such finding is added to problems. An
// entry of type 0 that still has a length is a claim other readers show as
// a partition: it is reported and its sectors are untrusted. A boot
// indicator other than 0x00 or 0x80 in any MBR slot means sector 0 is no
// partition table, and a slot of type 0xEE or 0x42 that the table is a GPT
// or a dynamic disk's: either way nothing is listed and the whole disk is
// untrusted. The records are the real partitions only, in table order:
// primaries 1-4 by MBR slot, logicals numbered from 5 in chain order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/partition_layout_record.h"
#include "disk/table_findings.h"

namespace zt {

class IDeviceOperateInterface;

// disk addresses the whole disk (sector 0 is the MBR). Returns 0 or the errno
// of a failed read of sector 0; later failed reads cut the chain and are
// reported in problems. At most 62 logical partitions are listed.
int32_t ReadMbrLayout(IDeviceOperateInterface& disk, int32_t bytesPerSector, uint64_t totalSectors,
                      std::vector<PartitionLayoutRecord>& out, std::vector<std::string>* problems);

// ReadMbrLayout, and also the sectors that the table claims for something it
// could not be trusted about: every dropped entry's range on the disk, and
// the whole extended partition when its chain is damaged (cut, looping, or
// with dropped logicals). Data may lie there, so such sectors are never to
// be offered as free space.
int32_t ReadMbrLayoutChecked(IDeviceOperateInterface& disk, int32_t bytesPerSector,
                             uint64_t totalSectors, std::vector<PartitionLayoutRecord>& out,
                             std::vector<std::string>* problems,
                             std::vector<SectorSpan>* untrusted);

// ReadMbrLayoutChecked with its findings in one value, the untrusted spans
// sorted by first sector. findings may be null.
int32_t ReadMbrTable(IDeviceOperateInterface& disk, int32_t bytesPerSector, uint64_t totalSectors,
                     std::vector<PartitionLayoutRecord>& out, TableFindings* findings);

}  // namespace zt
