#include "format/exfat/exfat_format.h"

#include <algorithm>

#include "base/diagnostics.h"
#include "base/error_table.h"
#include "base/layout/exfat_layout.h"
#include "disk/device_operate_interface.h"
#include "disk/disk_manager_item_interface.h"
#include "format/exfat/exfat_allocation.h"
#include "format/exfat/exfat_boot_region.h"
#include "format/exfat/exfat_root_directory.h"
#include "format/exfat/exfat_upcase_table.h"
#include "format/exfat/exfat_volume_label.h"
#include "format/fat/fat_clock.h"

namespace zt {
namespace {

// Requests stay well inside the storage's 32-bit sector count.
constexpr uint64_t kMaxSectorsPerRequest = 1u << 16;

// Pads bytes with zeros to whole sectors.
std::vector<uint8_t> Padded(std::vector<uint8_t> bytes, uint32_t bytesPerSector) {
  bytes.resize((bytes.size() + bytesPerSector - 1) / bytesPerSector * bytesPerSector, 0);
  return bytes;
}

}  // namespace

int32_t CExfatFormat::Format(IDiskManagerItemInterface* disk, uint64_t startSector,
                             uint64_t sectorCount, const ExfatFormatOptions& options) {
  try {
    return FormatUnguarded(disk, startSector, sectorCount, options);
  } catch (...) {
    Diag("exfat: format aborted by an exception");
    return kErrFormatVolume;
  }
}

int32_t CExfatFormat::FormatUnguarded(IDiskManagerItemInterface* disk, uint64_t startSector,
                                      uint64_t sectorCount, const ExfatFormatOptions& options) {
  m_left = FormatFailure::Left::kNothingWritten;
  m_failure = FormatFailure();
  m_unflushed = false;
  if (disk == nullptr) return kErrInvalidParams;
  m_storage = disk->GetStorage();
  if (m_storage == nullptr) return kErrInvalidParams;
  // Everything is written at absolute sectors: the volume must lie on the
  // disk, or a range past its end would land on nothing or wrap.
  const uint64_t diskSectors = disk->GetTotalSectors();
  if (sectorCount == 0 || startSector + sectorCount < startSector ||
      (diskSectors != 0 && startSector + sectorCount > diskSectors))
    return kErrInvalidParams;
  if (options.sectorsPerCluster < 0) return kErrInvalidParams;
  std::u16string label;
  if (!exfat::VolumeLabelToUtf16(options.label.c_str(), &label)) {
    Diag("exfat: label refused: %s", exfat::VolumeLabelProblem(options.label.c_str()).c_str());
    return kErrInvalidParams;
  }
  const int32_t bps = disk->GetBytesPerSector();
  if (bps <= 0) return kErrInvalidParams;
  m_start = startSector;

  switch (exfat::ComputeVolumeLayout(
      {static_cast<uint32_t>(bps), static_cast<uint32_t>(options.sectorsPerCluster), startSector,
       sectorCount},
      &m_layout)) {
    case exfat::LayoutResult::kOk:
      break;
    case exfat::LayoutResult::kBadSectorSize:
    case exfat::LayoutResult::kBadClusterSize:
      Diag("exfat: %d-byte sectors with %d sectors per cluster make no exFAT volume", bps,
           options.sectorsPerCluster);
      return kErrInvalidParams;
    case exfat::LayoutResult::kTooSmall:
    case exfat::LayoutResult::kTooLarge:
      Diag("exfat: %llu sectors cannot hold an exFAT volume of that cluster size",
           static_cast<unsigned long long>(sectorCount));
      return kErrFormatVolume;
  }

  // The OEM parameters of an exFAT volume formatted over are kept; a region
  // that cannot be read keeps none (the clearing then reports the disk).
  exfat::BootRegionFields fields;
  fields.partitionOffset = startSector;
  fields.volumeSerialNumber = fat::VolumeSerial(fat::ReadLocalClock());
  {
    std::vector<uint8_t> old(uint64_t{exfat::kBootRegionSectors} * m_layout.bytesPerSector);
    if (m_storage->ReadSectors(old.data(), m_start, static_cast<int32_t>(exfat::kBootRegionSectors),
                               bps) == 0)
      fields.oemParameters = exfat::OemParametersToKeep(old.data(), m_layout.bytesPerSector);
  }
  m_bootRegion = exfat::BuildBootRegion(m_layout, fields);
  m_fatHead = exfat::BuildFatHead(m_layout);
  m_bitmapHead = exfat::BuildBitmapHead(m_layout);
  m_upCase = exfat::CompressedUpCaseTable();
  const uint32_t upCaseChecksum = exfat::TableChecksum(m_upCase.data(), m_upCase.size());
  m_upCase = Padded(std::move(m_upCase), m_layout.bytesPerSector);
  m_rootDirectory = exfat::BuildRootDirectory(m_layout, label, upCaseChecksum);

  const exfat::VolumeLayout& l = m_layout;
  const uint64_t zeroSectors = l.SystemEndSector() - exfat::kMinFatOffset;
  m_bytesDone = 0;
  m_bytesTotal = (exfat::kMinFatOffset + 1 + zeroSectors) * l.bytesPerSector + m_fatHead.size() +
                 m_bitmapHead.size() + m_upCase.size() + m_rootDirectory.size() +
                 2 * m_bootRegion.size();
  Diag("exfat: %llu sectors at %llu, %llu-byte clusters, FAT at %u, heap at %u, %u clusters",
       static_cast<unsigned long long>(sectorCount), static_cast<unsigned long long>(m_start),
       static_cast<unsigned long long>(l.ClusterBytes()), l.fatOffset, l.clusterHeapOffset,
       l.clusterCount);

  // The old volume first becomes unrecognisable, on the medium, before
  // anything of the new one is written; all zeroing comes before the first
  // data write, since a device refuses to zero a range that holds written
  // pages not yet on the medium; the boot regions come last, after all they
  // describe is on the medium.
  ReportPhase(FormatPhase::kClearingOldVolume);
  if (ClearOldBootSectors() != 0 || Flush() != 0) return kErrFormatVolume;
  ReportPhase(FormatPhase::kZeroing);
  if (ZeroSystemAreas() != 0) return kErrFormatVolume;
  ReportPhase(FormatPhase::kWritingMetadata);
  if (WriteSystemData() != 0) return kErrFormatVolume;
  ReportPhase(FormatPhase::kFlushing);
  if (Flush() != 0) return kErrFormatVolume;
  ReportPhase(FormatPhase::kWritingMetadata);
  if (WriteBootRegions() != 0) return kErrFormatVolume;
  ReportPhase(FormatPhase::kFlushing);
  if (Flush() != 0) return kErrFormatVolume;
  return 0;
}

uint32_t CExfatFormat::ClearOldBootSectors() {
  // The first range holds the old boot sector: once it is zeroed, the old
  // volume is gone.
  m_left = FormatFailure::Left::kOldVolumeTouched;
  if (const uint32_t err = Zero(0, exfat::kMinFatOffset); err != 0) return err;
  m_left = FormatFailure::Left::kOldVolumeCleared;
  return Zero(m_layout.volumeSectors - 1, 1);
}

uint32_t CExfatFormat::ZeroSystemAreas() {
  // From the end of the boot regions to the end of the root directory: the
  // FAT with the gaps before and after it (whose contents are undefined, and
  // zeros leave nothing of an earlier volume there), the bitmap, the up-case
  // table and the root directory.
  return Zero(exfat::kMinFatOffset, m_layout.SystemEndSector() - exfat::kMinFatOffset);
}

uint32_t CExfatFormat::WriteSystemData() {
  const exfat::VolumeLayout& l = m_layout;
  if (const uint32_t err = Write(m_fatHead, l.fatOffset); err != 0) return err;
  if (const uint32_t err = Write(m_bitmapHead, l.ClusterSector(l.bitmapCluster)); err != 0)
    return err;
  if (const uint32_t err = Write(m_upCase, l.ClusterSector(l.upCaseCluster)); err != 0) return err;
  if (const uint32_t err = Write(m_rootDirectory, l.ClusterSector(l.rootCluster)); err != 0)
    return err;
  // The sectors of both boot regions between the boot sector and its
  // checksum sector (extended boot sectors, OEM parameters, reserved): they
  // describe nothing without a boot sector, and written now the last
  // writes land on sectors that are already in place (on an image file,
  // blocks already allocated, so the last flush has no new blocks to
  // record).
  const uint8_t* middle = m_bootRegion.data() + l.bytesPerSector;
  const uint64_t middleSectors = exfat::kChecksumSector - 1;
  if (const uint32_t err = WriteSectors(middle, middleSectors, exfat::kBackupBootRegion + 1);
      err != 0)
    return err;
  return WriteSectors(middle, middleSectors, 1);
}

uint32_t CExfatFormat::WriteBootRegions() {
  // The backup region before the main one, and in each the checksum
  // sector before the boot sector: a boot sector on the medium comes with
  // its checksum, and a volume whose main boot sector is on the medium is
  // whole.
  const uint8_t* boot = m_bootRegion.data();
  const uint8_t* checksum =
      m_bootRegion.data() + uint64_t{exfat::kChecksumSector} * m_layout.bytesPerSector;
  for (const uint64_t region : {uint64_t{exfat::kBackupBootRegion}, uint64_t{0}}) {
    if (const uint32_t err = WriteSectors(checksum, 1, region + exfat::kChecksumSector); err != 0)
      return err;
    if (const uint32_t err = WriteSectors(boot, 1, region); err != 0) return err;
  }
  // The new volume is whole in the cache; only the last flush is left.
  m_left = FormatFailure::Left::kNewVolumeUnsure;
  return 0;
}

uint32_t CExfatFormat::Write(const std::vector<uint8_t>& data, uint64_t volumeSector) {
  return WriteSectors(data.data(), data.size() / m_layout.bytesPerSector, volumeSector);
}

uint32_t CExfatFormat::WriteSectors(const uint8_t* data, uint64_t sectors, uint64_t volumeSector) {
  const uint64_t bps = m_layout.bytesPerSector;
  for (uint64_t done = 0; done < sectors;) {
    const uint64_t n = std::min(sectors - done, kMaxSectorsPerRequest);
    const uint64_t sector = m_start + volumeSector + done;
    m_unflushed = true;
    const uint32_t err = m_storage->WriteSectors(data + done * bps, sector, static_cast<int32_t>(n),
                                                 static_cast<int32_t>(bps));
    if (err != 0) {
      Diag("exfat: write of %llu sectors at %llu failed (errno %u)",
           static_cast<unsigned long long>(n), static_cast<unsigned long long>(sector), err);
      return NoteFailure(FormatFailure::Call::kWrite, sector, n, err);
    }
    done += n;
    Progress(n * bps);
  }
  return 0;
}

uint32_t CExfatFormat::Zero(uint64_t volumeSector, uint64_t sectors) {
  if (sectors == 0) return 0;
  const uint64_t sector = m_start + volumeSector;
  // A range the storage knows reads as zeros (a hole of an image, a range
  // the device zeroed itself) needs nothing: on a fresh image that is every
  // range, and the flushes after them then have nothing to put on the
  // medium.
  const int32_t bps = static_cast<int32_t>(m_layout.bytesPerSector);
  if (m_storage->HoleSectorsAt(sector, sectors, bps) >= sectors) {
    Progress(sectors * m_layout.bytesPerSector);
    return 0;
  }
  m_unflushed = true;
  const uint32_t err = m_storage->ZeroSectors(sector, sectors, bps);
  if (err != 0) {
    Diag("exfat: zeroing %llu sectors at %llu failed (errno %u)",
         static_cast<unsigned long long>(sectors), static_cast<unsigned long long>(sector), err);
    return NoteFailure(FormatFailure::Call::kZero, sector, sectors, err);
  }
  Progress(sectors * m_layout.bytesPerSector);
  return 0;
}

uint32_t CExfatFormat::Flush() {
  // Nothing sent since the last flush (the clearing found only zeros):
  // there is nothing to order.
  if (!m_unflushed) return 0;
  m_unflushed = false;
  const uint32_t err = m_storage->Flush();
  if (err != 0) {
    Diag("exfat: flush failed (errno %u)", err);
    return NoteFailure(FormatFailure::Call::kFlush, 0, 0, err);
  }
  return 0;
}

}  // namespace zt
