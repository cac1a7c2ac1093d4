/*
 * Routes table reads and writes through the program's own MBR reader and writer, using whatever
 * geometry the test's entry holds at call time.
 */
#include "tests/support/fake_disk.h"

#include "disk/mbr_table_reader.h"
#include "disk/mbr_table_writer.h"

namespace zt::test {

int32_t FakeDisk::ListPartitions(std::vector<PartitionLayoutRecord>& out) {
  if (m_device == nullptr) {
    out.clear();
    return 0;
  }
  return ReadMbrTable(*m_device, entry.bps, entry.total, out, &m_findings);
}

int32_t FakeDisk::WritePartitionLayout(std::vector<PartitionLayoutRecord> records) {
  // Kept before the device check, so layouts are recorded even when nothing is written or the
  // write fails.
  written.push_back(records);
  if (m_device == nullptr) return 0;
  MbrDiskFacts facts;
  facts.bytesPerSector = entry.bps;
  facts.totalSectors = entry.total;
  facts.diskSignature = signature;
  facts.heads = entry.heads;
  facts.sectorsPerTrack = entry.sectorsPerTrack;
  return WriteMbrLayout(*m_device, facts, records);
}

}  // namespace zt::test
