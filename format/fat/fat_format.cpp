#include "format/fat/fat_format.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/byte_order.h"
#include "base/diagnostics.h"
#include "base/error_table.h"
#include "disk/device_operate_interface.h"
#include "disk/disk_entry_interface.h"
#include "disk/disk_manager_item_interface.h"
#include "format/fat/fat_boot_sector.h"
#include "format/fat/fat_clock.h"
#include "partition/file_system_item_interface.h"
#include "partition/partition_entry_interface.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"

namespace zt {
namespace {

using namespace fat;

// The FAT is written from one buffer of at most this many sectors.
constexpr uint64_t kMaxFatBufferSectors = 524288;
// The FAT area read test reads this many bytes per request, and after a
// failed request this many sectors per request.
constexpr uint64_t kReadTestChunkBytes = 1 << 20;
constexpr uint64_t kReadTestSmallSectors = 63;
// Reserved sectors may grow past unreadable FAT sectors up to this value.
constexpr uint32_t kMaxReservedSectors = 65535;
// Largest single transfer handed to the storage.
constexpr uint64_t kMaxTransferSectors = 65536;

struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};
// calloc rather than new[]() so that a large, mostly zero buffer costs only
// the pages actually touched.
using ZeroedBuffer = std::unique_ptr<uint8_t, FreeDeleter>;

ZeroedBuffer AllocateZeroed(uint64_t bytes) {
  return ZeroedBuffer(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1)));
}

}  // namespace

CFatFormat::CFatFormat(const FatFormatRequest* request, DiskLookup findDisk)
    : m_pRequest(request), m_findDisk(std::move(findDisk)) {
  if (m_pRequest != nullptr) {
    m_pPartition = m_pRequest->partition;
    std::memcpy(m_label, m_pRequest->label, sizeof(m_label));
    m_label[sizeof(m_label) - 1] = '\0';
  }
  if (m_pPartition != nullptr) {
    const int32_t bps = m_pPartition->GetBytesPerSector();
    m_bytesPerSector = bps > 0 ? static_cast<uint32_t>(bps) : 0;
  }
}

CFatFormat::~CFatFormat() = default;

int32_t CFatFormat::Format() {
  try {
    return FormatUnguarded();
  } catch (...) {
    Diag("fat: format aborted by an exception");
    return kErrFormatFat;
  }
}

int32_t CFatFormat::FormatUnguarded() {
  if (m_pRequest == nullptr || m_pPartition == nullptr) return kErrFormatFat;
  m_totalSectors = m_pRequest->totalSectors;
  m_sectorsPerCluster = m_pRequest->sectorsPerCluster;
  m_fatType = m_pRequest->fatType;
  if (m_totalSectors == 0 || m_sectorsPerCluster == 0) return kErrFormatFat;
  // The parameter block holds sectors per cluster in one byte, and FAT
  // readers accept only powers of two up to 128 and sector sizes from 512 to
  // 4096; anything else would make an unreadable volume.
  if (!std::has_single_bit(m_sectorsPerCluster) || m_sectorsPerCluster > kMaxSectorsPerCluster) {
    Diag("fat: %u sectors per cluster is not a valid cluster size", m_sectorsPerCluster);
    return kErrFormatFat;
  }
  if (!std::has_single_bit(m_bytesPerSector) || m_bytesPerSector < kMinBytesPerSector ||
      m_bytesPerSector > kMaxBytesPerSector) {
    Diag("fat: %u bytes per sector is not supported", m_bytesPerSector);
    return kErrFormatFat;
  }
  IFileSystemItemInterface* fsItem = m_pPartition->GetFileSystemItem();
  m_pStorage = fsItem != nullptr ? fsItem->GetStorage() : nullptr;
  if (m_pStorage == nullptr) return kErrFormatFat;
  m_partitionStart = m_pPartition->GetStartSector();
  m_left = FormatFailure::Left::kNothingWritten;
  m_failure = FormatFailure();

  if (!BuildBootSectorTemplate(m_fatType, m_bootSector)) return kErrFormatFat;
  StoreLE16(m_bootSector + kBytesPerSectorOffset, static_cast<uint16_t>(m_bytesPerSector));

  // Everything the boot sector needs from elsewhere is found before the
  // first write.
  IPartitionMangerInterface* manager = m_pPartition->GetPartitionManager();
  if (manager == nullptr || !m_findDisk) return kErrFormatFat;
  IDiskManagerItemInterface* disk = m_findDisk(manager->GetDiskNumber());
  IDiskEntryInterface* diskEntry = disk != nullptr ? disk->GetDiskEntry() : nullptr;
  if (diskEntry == nullptr) return kErrFormatFat;
  const int32_t heads = diskEntry->GetTracksPerCylinder();
  IPartitionEntryInterface* entry = m_pPartition->GetPartitionEntry();
  if (entry == nullptr) return kErrFormatFat;
  const uint32_t hidden = static_cast<uint32_t>(entry->GetHiddenSectors());

  const int32_t layout = ComputeFatLayout();
  if (layout != 0) return layout;

  const uint32_t serial = VolumeSerial(ReadLocalClock());
  SetBootSectorFields(static_cast<uint32_t>(heads), hidden, serial);

  const uint64_t fatBufferBytes =
      std::min<uint64_t>(m_fatSectors, kMaxFatBufferSectors) * m_bytesPerSector;
  ZeroedBuffer fat = AllocateZeroed(fatBufferBytes);
  if (!fat) return kErrFormatFat;
  if (!PrepareFatTable(fat.get(), fatBufferBytes)) {
    // Every cluster that could hold the root directory failed to read.
    m_failure = m_lastRead;
    return kErrFormatFat;
  }
  if (m_fatType == kFatType32) StoreLE32(m_bootSector + kFat32RootClusterOffset, m_rootCluster);

  const uint64_t rootSectors = m_fatType == kFatType32 ? m_sectorsPerCluster : m_rootDirSectors;
  m_bytesDone = 0;
  m_bytesTotal =
      (uint64_t{m_reservedSectors} + 2 * uint64_t{m_fatSectors} + rootSectors) * m_bytesPerSector;

  // The old volume is gone (ComputeFatLayout cleared its boot sectors).
  // All zeroing comes before the first data write: a device refuses to
  // zero a range that holds written pages not yet on the medium. The boot
  // sectors come last, after everything they describe is on the medium,
  // so that a format cut short anywhere leaves no boot sector that
  // describes a half-written volume.
  ReportPhase(FormatPhase::kZeroing);
  if (!ZeroFatCopiesAndRoot()) return kErrFormatFat;
  ReportPhase(FormatPhase::kWritingMetadata);
  if (!WriteFatHeads(fat.get(), fatBufferBytes)) return kErrFormatFat;
  if (!WriteRootDirectory()) return kErrFormatFat;
  if (!WriteBootRegionRest()) return kErrFormatFat;
  ReportPhase(FormatPhase::kFlushing);
  if (!Flush()) return kErrFormatFat;
  ReportPhase(FormatPhase::kWritingMetadata);
  if (!WriteBootSectors()) return kErrFormatFat;
  ReportPhase(FormatPhase::kFlushing);
  if (!Flush()) return kErrFormatFat;
  // The clearing was counted before the total was known.
  Progress(m_bytesTotal - std::min(m_bytesDone, m_bytesTotal));
  return 0;
}

int32_t CFatFormat::CheckClusterCount(const FatLayoutPlan& plan) const {
  // A volume is read as FAT12, FAT16 or FAT32 by its cluster count alone, so
  // a count outside the range of the requested type would be misread.
  const uint64_t clusters = GeometricClusterCount(m_totalSectors, m_sectorsPerCluster, plan);
  uint64_t minClusters = 1;
  uint64_t maxClusters = kFat12MaxClusters;
  if (m_fatType == kFatType16) {
    minClusters = kFat16MinClusters;
    maxClusters = kFat16MaxClusters;
  } else if (m_fatType == kFatType32) {
    minClusters = kFat32MinClusters;
    maxClusters = kFat32MaxClusters;
  }
  if (clusters < minClusters) {
    Diag("fat: %llu clusters are too few for the FAT type", (unsigned long long)clusters);
    return kErrTooSmallForFat32;
  }
  if (clusters > maxClusters) {
    Diag("fat: %llu clusters are too many for the FAT type", (unsigned long long)clusters);
    return kErrTooBigForFat32;
  }
  return 0;
}

int32_t CFatFormat::ComputeFatLayout() {
  if (m_pPartition == nullptr) return kErrFormatFat;

  // The device must answer at the sectors the boot region will occupy.
  std::vector<uint8_t> probe(3 * uint64_t{m_bytesPerSector});
  const bool answers = m_fatType == kFatType32 ? Read(probe.data(), 0, 3) &&
                                                     Read(probe.data(), kFat32BackupBootSector, 3)
                                               : Read(probe.data(), 0, 1);
  if (!answers) {
    m_failure = m_lastRead;
    return kErrFormatFat;
  }

  FatLayoutPlan plan;
  if (!PlanFatLayout(m_fatType, m_totalSectors, m_sectorsPerCluster, m_bytesPerSector, &plan)) {
    return kErrFormatFat;
  }
  m_reservedSectors = plan.reservedSectors;
  m_rootDirSectors = plan.rootDirSectors;
  m_entrySize = plan.entrySize;
  m_fatSectors = plan.fatSectors;
  if (m_fatSectors == 0) return kErrFormatFat;

  // Refuse a volume that cannot be of its type before the long FAT read
  // test; growing the reserved area below only removes clusters, so the
  // count is checked once more at the end.
  FatLayoutPlan trial = plan;
  FinishFatLayout(m_fatType, m_totalSectors, m_sectorsPerCluster, m_bytesPerSector, &trial);
  if (const int32_t rc = CheckClusterCount(trial); rc != 0) return rc;

  // The first writes: the old volume is made unrecognisable, and the FAT
  // area zeroed where the plan puts it, before the read test, which then
  // has nothing to read where the zeroing guarantees zeros.
  ReportPhase(FormatPhase::kClearingOldVolume);
  if (!ClearOldVolume(trial.reservedSectors)) return kErrFormatFat;

  ReportPhase(FormatPhase::kReadTesting);
  while (!ReadTestFatArea()) {
    if (m_reservedSectors + 1 >= kMaxReservedSectors) {
      m_failure = m_lastRead;
      return kErrFormatFat;
    }
    ++m_reservedSectors;
    Diag("fat: FAT area unreadable, reserved sectors now %u", m_reservedSectors);
  }

  plan.reservedSectors = m_reservedSectors;
  FinishFatLayout(m_fatType, m_totalSectors, m_sectorsPerCluster, m_bytesPerSector, &plan);
  m_reservedSectors = plan.reservedSectors;
  m_clusterCount = plan.clusterCount;
  if (const int32_t rc = CheckClusterCount(plan); rc != 0) return rc;
  // Every reader derives the cluster count from the areas; a FAT that cannot
  // address all of them would be a damaged volume.
  if (GeometricClusterCount(m_totalSectors, m_sectorsPerCluster, plan) != m_clusterCount) {
    return kErrFormatFat;
  }
  return 0;
}

bool CFatFormat::ReadTestFatArea() {
  const uint64_t chunkSectors = kReadTestChunkBytes / m_bytesPerSector;
  std::vector<uint8_t> chunk(chunkSectors * m_bytesPerSector);
  for (uint32_t copy = 0; copy < kFatCopies; ++copy) {
    const uint64_t base = uint64_t{m_reservedSectors} + uint64_t{copy} * m_fatSectors;
    if (!ReadTestRange(base, m_fatSectors, chunkSectors, chunk.data())) {
      // One large read failed somewhere in its range; small reads tell
      // whether a sector that can hold data is unreadable, or only one
      // that lies in a hole (which reads as zeros whatever the medium).
      if (!ReadTestRange(base, m_fatSectors, kReadTestSmallSectors, chunk.data())) return false;
    }
  }
  return true;
}

bool CFatFormat::ReadTestRange(uint64_t first, uint64_t count, uint64_t stepSectors,
                               uint8_t* buffer) {
  const int32_t bps = static_cast<int32_t>(m_bytesPerSector);
  uint64_t done = 0;
  while (done < count) {
    const uint64_t left = count - done;
    // A hole of an image, or a range the device zeroed itself, reads as
    // zeros and cannot be unreadable; after ClearOldVolume that is
    // normally the whole FAT area.
    const uint64_t hole = std::min(m_pStorage->HoleSectorsAt(first + done, left, bps), left);
    if (hole > 0) {
      done += hole;
      continue;
    }
    const uint32_t n = static_cast<uint32_t>(std::min(stepSectors, left));
    if (!Read(buffer, first + done, n)) return false;
    done += n;
  }
  return true;
}

void CFatFormat::SetBootSectorFields(uint32_t heads, uint32_t hiddenSectors, uint32_t serial) {
  uint8_t* b = m_bootSector;
  StoreLE16(b + kBytesPerSectorOffset, static_cast<uint16_t>(m_bytesPerSector));
  b[kSectorsPerClusterOffset] = static_cast<uint8_t>(m_sectorsPerCluster);
  StoreLE16(b + kReservedSectorsOffset, static_cast<uint16_t>(m_reservedSectors));
  StoreLE16(b + kHeadsOffset, static_cast<uint16_t>(heads));
  StoreLE32(b + kHiddenSectorsOffset, hiddenSectors);
  if (m_fatType == kFatType32) {
    StoreLE32(b + kTotalSectors32Offset, m_totalSectors);
    StoreLE32(b + kFat32FatSectorsOffset, m_fatSectors);
    StoreLE32(b + kFat32SerialOffset, serial);
  } else {
    StoreLE16(b + kRootEntriesOffset,
              static_cast<uint16_t>(m_rootDirSectors * m_bytesPerSector / kDirEntrySize));
    const bool small = m_totalSectors <= kMaxTotalSectors16;
    StoreLE16(b + kTotalSectors16Offset, small ? static_cast<uint16_t>(m_totalSectors) : 0);
    StoreLE32(b + kTotalSectors32Offset, small ? 0 : m_totalSectors);
    StoreLE16(b + kFatSectors16Offset, static_cast<uint16_t>(m_fatSectors));
    StoreLE32(b + kFat16SerialOffset, serial);
  }
  // A named volume carries its name in the boot sector as well as in the
  // root directory: readers that find the two different treat the volume as
  // damaged. An unnamed volume keeps the template's "NO NAME    ".
  if (m_label[0] != '\0') {
    uint8_t* field = b + (m_fatType == kFatType32 ? kFat32LabelOffset : kFat16LabelOffset);
    std::memset(field, ' ', kLabelSize);
    for (size_t i = 0; i < kLabelSize && m_label[i] != '\0'; ++i) field[i] = m_label[i];
  }
}

bool CFatFormat::PrepareFatTable(uint8_t* fat, uint64_t fatBufferBytes) {
  if (m_fatType == kFatType12) {
    StoreLE32(fat, kFat12Head);
    return true;
  }
  if (m_fatType == kFatType16) {
    StoreLE32(fat, kFat16Head);
    return true;
  }
  StoreLE32(fat, kFat32Media);
  StoreLE32(fat + kFat32EntrySize, kFat32EndOfChain);
  m_badClusters = 0;
  std::vector<uint8_t> cluster(uint64_t{m_sectorsPerCluster} * m_bytesPerSector);
  const uint64_t lastCluster = uint64_t{m_clusterCount} + 1;
  for (uint64_t c = kFirstDataCluster; c <= lastCluster; ++c) {
    // The FAT buffer holds the first entries only; a root cluster beyond it
    // could not be recorded.
    if ((c + 1) * kFat32EntrySize > fatBufferBytes) break;
    const uint64_t sector =
        ClusterByteOffset(m_bootSector, static_cast<uint32_t>(c), m_fatType) / m_bytesPerSector;
    if (Read(cluster.data(), sector, m_sectorsPerCluster)) {
      m_rootCluster = static_cast<uint32_t>(c);
      StoreLE32(fat + kFat32EntrySize * c, kFat32EndOfChain);
      return true;
    }
    StoreLE32(fat + kFat32EntrySize * c, kFat32Bad);
    ++m_badClusters;
  }
  // No cluster of the data area can be read: there is nowhere to put the
  // root directory.
  Diag("fat: no readable data cluster for the root directory");
  return false;
}

bool CFatFormat::ClearOldVolume(uint32_t finalReservedSectors) {
  // The reserved area holds the boot sector and, on FAT32, its backup; the
  // last sector holds the backup boot sector of an NTFS volume. The FAT
  // area follows the reserved area, so both are one range, up to where the
  // FATs end once the reserved area has its final size.
  const uint64_t reserved = std::max(m_reservedSectors, finalReservedSectors);
  const uint64_t area = reserved + uint64_t{kFatCopies} * m_fatSectors;
  m_left = FormatFailure::Left::kOldVolumeTouched;
  if (!Zero(0, std::min<uint64_t>(area, m_totalSectors))) return false;
  m_left = FormatFailure::Left::kOldVolumeCleared;
  if (m_totalSectors > area && !Zero(m_totalSectors - 1, 1)) return false;
  return Flush();
}

bool CFatFormat::ZeroUnlessZero(uint64_t sector, uint64_t count) {
  // What ClearOldVolume zeroed stays zero; only the rest (the FAT area
  // moved by a grown reserved area, the root directory) is zeroed now.
  const uint64_t known = std::min(
      m_pStorage->HoleSectorsAt(sector, count, static_cast<int32_t>(m_bytesPerSector)), count);
  Progress(known * m_bytesPerSector);
  return Zero(sector + known, count - known);
}

bool CFatFormat::ZeroFatCopiesAndRoot() {
  if (!ZeroUnlessZero(m_reservedSectors, uint64_t{kFatCopies} * m_fatSectors)) return false;
  return ZeroUnlessZero(RootDirectorySector(), RootDirectorySectors());
}

bool CFatFormat::WriteFatHeads(const uint8_t* fat, uint64_t fatBufferBytes) {
  // Only the first entries of a fresh FAT are nonzero: the media and end
  // markers and, on FAT32, the bad clusters and the root cluster. Those
  // sectors are written from the buffer; the rest of each copy was zeroed
  // by the storage, which costs next to nothing on a sparse image.
  uint64_t usedBytes = kFat32EntrySize;
  if (m_fatType == kFatType32) usedBytes = (uint64_t{m_rootCluster} + 1) * kFat32EntrySize;
  const uint64_t headSectors =
      std::min<uint64_t>((usedBytes + m_bytesPerSector - 1) / m_bytesPerSector, m_fatSectors);
  if (headSectors * m_bytesPerSector > fatBufferBytes) return false;
  for (uint32_t copy = 0; copy < kFatCopies; ++copy) {
    const uint64_t base = uint64_t{m_reservedSectors} + uint64_t{copy} * m_fatSectors;
    if (!Write(fat, base, headSectors)) return false;
  }
  return true;
}

uint64_t CFatFormat::RootDirectorySector() const {
  if (m_fatType == kFatType32)
    return ClusterByteOffset(m_bootSector, m_rootCluster, m_fatType) / m_bytesPerSector;
  return uint64_t{m_reservedSectors} + uint64_t{kFatCopies} * m_fatSectors;
}

uint64_t CFatFormat::RootDirectorySectors() const {
  return m_fatType == kFatType32 ? m_sectorsPerCluster : m_rootDirSectors;
}

bool CFatFormat::WriteRootDirectory() {
  // The directory is zeroed already; an unnamed volume has no label entry
  // (a label of blanks is not a valid name, and readers would remove it),
  // so only a named volume's first sector is written.
  if (m_label[0] == '\0') return true;
  std::vector<uint8_t> dir(m_bytesPerSector);
  BuildLabelEntry(dir.data());
  return Write(dir.data(), RootDirectorySector(), 1);
}

bool CFatFormat::WriteBootRegionRest() {
  if (m_fatType != kFatType32) return true;
  uint8_t fsInfo[kBootImageSize];
  // The root cluster and every bad cluster found before it are in use.
  // When the root took the last cluster there is no next free one to hint
  // at; 0xFFFFFFFF says "unknown" rather than naming a cluster past the end.
  const uint32_t nextFree = m_rootCluster < m_clusterCount + 1 ? m_rootCluster + 1 : kFsInfoUnknown;
  BuildFsInfoSector(fsInfo, m_clusterCount - 1 - m_badClusters, nextFree);
  uint8_t third[kBootImageSize];
  BuildThirdBootSector(third);
  uint8_t continuation[kBootImageSize];
  BuildBootContinuationSector(continuation);
  const uint64_t backup = LoadLE16(m_bootSector + kFat32BackupBootOffset);
  return WriteImageSector(fsInfo, kFat32FsInfoSector) &&
         WriteImageSector(third, kFat32ThirdBootSector) && WriteImageSector(fsInfo, backup + 1) &&
         WriteImageSector(third, backup + 2) &&
         WriteImageSector(continuation, kFat32BootContinuationSector);
}

bool CFatFormat::WriteBootSectors() {
  // The backup before the primary: a volume whose primary boot sector is
  // on the medium is whole.
  if (m_fatType == kFatType32 &&
      !WriteImageSector(m_bootSector, LoadLE16(m_bootSector + kFat32BackupBootOffset)))
    return false;
  if (!WriteImageSector(m_bootSector, 0)) return false;
  // The new volume is whole in the cache; only the last flush is left.
  m_left = FormatFailure::Left::kNewVolumeUnsure;
  return true;
}

bool CFatFormat::Flush() {
  const uint32_t rc = m_pStorage->Flush();
  if (rc != 0) {
    Diag("fat: flush failed (errno %u)", rc);
    NoteFailure(&m_failure, FormatFailure::Call::kFlush, 0, 0, rc);
    return false;
  }
  return true;
}

void CFatFormat::BuildLabelEntry(uint8_t* e) const {
  // The label is copied up to its end, at most 11 characters, and padded
  // with spaces.
  std::memset(e + kDirNameOffset, ' ', kLabelSize);
  for (size_t i = 0; i < kLabelSize && m_label[i] != '\0'; ++i) e[kDirNameOffset + i] = m_label[i];
  e[kDirAttrOffset] = kAttrVolumeLabel;
  const LocalClock now = ReadLocalClock();
  const uint16_t time = FatTime(now);
  const uint16_t date = FatDate(now);
  StoreLE16(e + kDirCreateTimeOffset, time);
  StoreLE16(e + kDirCreateDateOffset, date);
  StoreLE16(e + kDirAccessDateOffset, date);
  StoreLE16(e + kDirWriteTimeOffset, time);
  StoreLE16(e + kDirWriteDateOffset, date);
}

bool CFatFormat::WriteImageSector(const uint8_t* image, uint64_t sector) {
  std::vector<uint8_t> buffer(m_bytesPerSector);
  std::memcpy(buffer.data(), image, kBootImageSize);
  return Write(buffer.data(), sector, 1);
}

bool CFatFormat::Write(const void* buffer, uint64_t sector, uint64_t count) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    const uint64_t n = std::min(count, kMaxTransferSectors);
    const uint32_t rc = m_pStorage->WriteSectors(bytes, sector, static_cast<int32_t>(n),
                                                 static_cast<int32_t>(m_bytesPerSector));
    if (rc != 0) {
      Diag("fat: write of %llu sectors at %llu failed (errno %u)", (unsigned long long)n,
           (unsigned long long)sector, rc);
      NoteFailure(&m_failure, FormatFailure::Call::kWrite, sector, n, rc);
      return false;
    }
    Progress(n * m_bytesPerSector);
    bytes += n * m_bytesPerSector;
    sector += n;
    count -= n;
  }
  return true;
}

bool CFatFormat::Zero(uint64_t sector, uint64_t count) {
  if (count == 0) return true;
  const uint32_t rc =
      m_pStorage->ZeroSectors(sector, count, static_cast<int32_t>(m_bytesPerSector));
  if (rc != 0) {
    Diag("fat: zeroing %llu sectors at %llu failed (errno %u)", (unsigned long long)count,
         (unsigned long long)sector, rc);
    NoteFailure(&m_failure, FormatFailure::Call::kZero, sector, count, rc);
    return false;
  }
  Progress(count * m_bytesPerSector);
  return true;
}

bool CFatFormat::Read(void* buffer, uint64_t sector, uint64_t count) {
  const uint32_t rc = m_pStorage->ReadSectors(buffer, sector, static_cast<int32_t>(count),
                                              static_cast<int32_t>(m_bytesPerSector));
  if (rc == 0) return true;
  NoteFailure(&m_lastRead, FormatFailure::Call::kRead, sector, count, rc);
  return false;
}

void CFatFormat::NoteFailure(FormatFailure* into, FormatFailure::Call call, uint64_t sector,
                             uint64_t count, uint32_t error) const {
  into->call = call;
  into->sector = call == FormatFailure::Call::kFlush ? 0 : m_partitionStart + sector;
  into->sectors = count;
  into->error = error;
  into->left = m_left;
}

}  // namespace zt
