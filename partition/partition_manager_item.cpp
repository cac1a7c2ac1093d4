/*
 * Builds one row of the model around an entry it owns and copies the volume label into a fixed
 * buffer during construction; the file system item is attached afterwards.
 */
#include "partition/partition_manager_item.h"

#include <algorithm>
#include <cstring>

#include "disk/volume_probe.h"
#include "partition/partition_manger_interface.h"

namespace zt {

CPartitionManagerItem::CPartitionManagerItem(IPartitionEntryInterface* entry,
                                             IPartitionMangerInterface* manager,
                                             const VolumeInfo* probed)
    : m_pEntry(entry), m_pManager(manager) {
  ReadVolumeLabel(probed);
}

CPartitionManagerItem::~CPartitionManagerItem() = default;

int32_t CPartitionManagerItem::SetFileSystemItem(IFileSystemItemInterface* item) {
  // Any item attached earlier is deleted here, so pointers taken from GetFileSystemItem before
  // this call go stale.
  m_pFileSystemItem.reset(item);
  return 0;
}

int32_t CPartitionManagerItem::GetFileSystemType() const {
  return m_pFileSystemItem ? m_pFileSystemItem->GetFileSystemType() : 0;
}

// The label is probed from the partition's own sectors, so a partition shows
// its label whether or not it is mounted. Failures leave it empty.
void CPartitionManagerItem::ReadVolumeLabel(const VolumeInfo* probed) {
  m_szVolumeLabel[0] = '\0';
  if (m_pEntry == nullptr || m_pEntry->IsFree() != 0) return;
  VolumeInfo info;
  if (probed != nullptr) {
    info = *probed;
  } else {
    if (m_pManager == nullptr) return;
    const uint64_t bps = static_cast<uint64_t>(m_pEntry->GetBytesPerSector());
    // The probe is given bytes, not sectors: a start of 2048 on 512-byte sectors becomes offset
    // 1048576.
    if (!ProbeVolume(m_pManager->GetDrive(), m_pEntry->GetStartSector() * bps,
                     m_pEntry->GetSectorCount() * bps, &info)) {
      return;
    }
  }
  // One byte is kept for the terminator, so a label of 70 bytes is cut to its first 63.
  const size_t n = std::min(info.label.size(), sizeof m_szVolumeLabel - 1);
  std::memcpy(m_szVolumeLabel, info.label.data(), n);
  m_szVolumeLabel[n] = '\0';
}

}  // namespace zt
