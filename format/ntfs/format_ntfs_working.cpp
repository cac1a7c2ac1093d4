#include "format/ntfs/format_ntfs_working.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <iterator>

#include "base/diagnostics.h"
#include "base/error_table.h"
#include "base/layout/ntfs_layout.h"
#include "disk/device_operate_interface.h"
#include "disk/disk_entry_interface.h"
#include "disk/disk_manager_item_interface.h"
#include "format/ntfs/attr_def_table.h"
#include "format/ntfs/boot_sector.h"
#include "format/ntfs/security_descriptors.h"
#include "format/ntfs/system_records.h"
#include "format/ntfs/upcase_table.h"
#include "format/ntfs/volume_label.h"

namespace zt {
namespace {

using ntfs::Bytes;
using ntfs::RoundUp;

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

uint64_t CurrentFileTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return kUnixEpochAsFileTime + static_cast<uint64_t>(ts.tv_sec) * 10000000ull +
         static_cast<uint64_t>(ts.tv_nsec) / 100;
}

// Zero stretches shorter than this are written with the data around them:
// one request is cheaper than splitting it three ways.
constexpr uint64_t kMinZeroRunBytes = 64 * 1024;
// Requests stay well inside WriteSectors' 32-bit sector count.
constexpr uint64_t kMaxSectorsPerRequest = 1u << 16;
// The $LogFile is 0xFF bytes from end to end; it goes out in requests this
// large (a whole number of sectors of any supported size), so the file's
// many megabytes cost few calls.
constexpr uint64_t kLogRequestBytes = 1u << 20;
// Progress is reported after this many bytes of the $LogFile.
constexpr uint64_t kLogProgressBytes = 4u << 20;

bool IsZero(const uint8_t* p, uint64_t n) {
  uint64_t i = 0;
  // 64 bytes at a time without a branch inside, which the compiler turns
  // into vector code; a sector of a large bitmap is mostly zero.
  for (; i + 64 <= n; i += 64) {
    uint64_t w[8];
    std::memcpy(w, p + i, sizeof w);
    if ((w[0] | w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) != 0) return false;
  }
  for (; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}

}  // namespace

int32_t CFormatNTFS_Working::Format(IDiskManagerItemInterface* disk, uint64_t startSector,
                                    uint64_t sectorCount, uint32_t hiddenSectors,
                                    const NtfsFormatOptions& options) {
  try {
    return FormatUnguarded(disk, startSector, sectorCount, hiddenSectors, options);
  } catch (...) {
    return kErrFormatNtfs;
  }
}

int32_t CFormatNTFS_Working::FormatUnguarded(IDiskManagerItemInterface* disk, uint64_t startSector,
                                             uint64_t sectorCount, uint32_t hiddenSectors,
                                             const NtfsFormatOptions& options) {
  m_left = FormatFailure::Left::kNothingWritten;
  m_failure = FormatFailure();
  int32_t bytesPerSector = 0;
  if (const int32_t rc = TakeDisk(disk, startSector, sectorCount, &bytesPerSector); rc != 0)
    return rc;
  char label[sizeof(options.label) + 1] = {};
  std::memcpy(label, options.label, sizeof(options.label));
  m_label = ntfs::VolumeLabelToUtf16(label);

  // Layout and bitmaps.
  if (const int32_t rc = m_layout.Compute({bytesPerSector, options.sectorsPerCluster, sectorCount});
      rc != 0)
    return rc;
  m_formatTime = CurrentFileTime();
  if (const int32_t rc = BuildBootBuffer(hiddenSectors); rc != 0) return rc;
  if (const int32_t rc = BuildIndexBuffer(); rc != 0) return rc;
  if (const int32_t rc = BuildMftRecords(); rc != 0) return rc;
  FileImages files;
  if (const int32_t rc = BuildFileImages(&files); rc != 0) return rc;

  const ntfs::NtfsVolumeLayout& l = m_layout;
  m_bytesDone = 0;
  m_bytesTotal = l.bootSize + l.mftBitmap.ByteSize() + l.mftSize + l.mftMirrorSize + l.logSize +
                 ntfs::kIndexBlockSize + l.volumeBitmap.ByteSize() + files.attrDef.size() +
                 files.upCase.size() + files.sds.size() + files.rootSecurity.size() +
                 l.bytesPerSector;
  Diag("ntfs: %llu sectors at %llu, %u-byte clusters, MFT at %llu, mirror at %llu",
       static_cast<unsigned long long>(sectorCount), static_cast<unsigned long long>(m_start),
       l.clusterSize, static_cast<unsigned long long>(l.mftLcn),
       static_cast<unsigned long long>(l.mftMirrorLcn));
  return WriteVolume(files);
}

int32_t CFormatNTFS_Working::TakeDisk(IDiskManagerItemInterface* disk, uint64_t startSector,
                                      uint64_t sectorCount, int32_t* bytesPerSector) {
  if (disk == nullptr) return kErrInvalidParams;
  m_storage = disk->GetStorage();
  IDiskEntryInterface* entry = disk->GetDiskEntry();
  if (m_storage == nullptr || entry == nullptr) return kErrInvalidParams;
  *bytesPerSector = disk->GetBytesPerSector();
  m_heads = entry->GetTracksPerCylinder();
  m_sectorsPerTrack = entry->GetSectorsPerTrack();
  m_start = startSector;
  m_sectorCount = sectorCount;
  // The volume must lie on the disk: everything is written at absolute
  // sectors, and a range past the end would land on nothing or wrap.
  const uint64_t diskSectors = disk->GetTotalSectors();
  if (sectorCount == 0 || startSector + sectorCount < startSector ||
      (diskSectors != 0 && startSector + sectorCount > diskSectors))
    return kErrInvalidParams;
  return 0;
}

int32_t CFormatNTFS_Working::BuildBootBuffer(uint32_t hiddenSectors) {
  const ntfs::NtfsVolumeLayout& l = m_layout;
  m_bootBuffer.reset(static_cast<uint8_t*>(std::calloc(l.bootSize, 1)));
  if (!m_bootBuffer) return kErrNotEnoughMemory;
  const Bytes bootTemplate = ntfs::BootSectorTemplate();
  std::memcpy(m_bootBuffer.get(), bootTemplate.data(),
              std::min<uint64_t>(bootTemplate.size(), l.bootSize));
  ntfs::SetBootSectorFields(
      m_bootBuffer.get(),
      {static_cast<uint16_t>(l.bytesPerSector), static_cast<uint8_t>(l.sectorsPerCluster),
       static_cast<uint16_t>(m_sectorsPerTrack), static_cast<uint16_t>(m_heads), hiddenSectors,
       l.totalSectors, l.mftLcn, l.mftMirrorLcn, l.clustersPerMftRecord, l.clustersPerIndexRecord,
       m_formatTime});
  return 0;
}

int32_t CFormatNTFS_Working::BuildIndexBuffer() {
  const ntfs::SystemRecordInput records{&m_layout, m_formatTime, m_label};
  const Bytes index = ntfs::BuildRootIndexBlock(records);
  if (index.size() != ntfs::kIndexBlockSize) return kErrFormatNtfs;
  m_indexBuffer.reset(static_cast<uint8_t*>(std::calloc(ntfs::kIndexBlockSize, 1)));
  if (!m_indexBuffer) return kErrNotEnoughMemory;
  std::memcpy(m_indexBuffer.get(), index.data(), index.size());
  return 0;
}

int32_t CFormatNTFS_Working::BuildFileImages(FileImages* files) const {
  // Each file padded to whole sectors.
  auto padded = [&](Bytes b) {
    b.resize(RoundUp(b.size(), m_layout.bytesPerSector), 0);
    return b;
  };
  files->attrDef = padded(ntfs::AttrDefFile());
  files->upCase = padded(ntfs::UpCaseFile());
  files->sds = padded(ntfs::SdsStream());
  files->rootSecurity = padded(ntfs::RootDirectoryDescriptor());
  return files->rootSecurity.size() < ntfs::kRootSecuritySize ? kErrFormatNtfs : 0;
}

int32_t CFormatNTFS_Working::WriteVolume(const FileImages& files) {
  const ntfs::NtfsVolumeLayout& l = m_layout;
  const uint64_t bps = l.bytesPerSector;
  // Everything but the boot sector and its backup, which come last.
  const Piece pieces[] = {
      {m_bootBuffer.get() + bps, l.bootSize - bps, m_start + 1},
      {l.mftBitmap.Data(), l.mftBitmap.ByteSize(), SectorOfLcn(l.mftBitmapLcn)},
      {m_mftBuffer.get(), l.mftSize, SectorOfLcn(l.mftLcn)},
      {m_mftBuffer.get(), l.mftMirrorSize, SectorOfLcn(l.mftMirrorLcn)},
      {m_indexBuffer.get(), ntfs::kIndexBlockSize, SectorOfLcn(l.rootIndexLcn)},
      {l.volumeBitmap.Data(), l.volumeBitmap.ByteSize(), SectorOfLcn(l.volumeBitmapLcn),
       &l.volumeBitmap},
      {files.attrDef.data(), files.attrDef.size(), SectorOfLcn(l.attrDefLcn)},
      {files.upCase.data(), files.upCase.size(), SectorOfLcn(l.upcaseLcn)},
      {files.sds.data(), files.sds.size(), SectorOfLcn(l.securityLcn)},
      {files.rootSecurity.data(), files.rootSecurity.size(), SectorOfLcn(l.rootSecurityLcn)},
  };
  // The old volume first becomes unrecognisable, on the medium, before
  // anything of the new one is written; all zeroing comes before the first
  // data write, since a device refuses to zero a range that holds written
  // pages not yet on the medium; the boot sectors come last, after all they
  // describe is on the medium. A format cut short anywhere leaves no boot
  // sector that describes a half-written volume.
  ReportPhase(FormatPhase::kClearingOldVolume);
  if (const int32_t rc = ClearOldBootSectors(); rc != 0) return rc;
  ReportPhase(FormatPhase::kZeroing);
  if (const int32_t rc = WritePieces(pieces, std::size(pieces), RegionPass::kZeros); rc != 0)
    return rc;
  ReportPhase(FormatPhase::kWritingMetadata);
  if (const int32_t rc = WritePieces(pieces, std::size(pieces), RegionPass::kData); rc != 0)
    return rc;
  if (uint32_t err = WriteLogFile(); err != 0) {
    Diag("ntfs: $LogFile write failed: errno %u", err);
    return kErrFormatNtfs;
  }
  ReportPhase(FormatPhase::kFlushing);
  if (const int32_t rc = FlushStorage(); rc != 0) return rc;
  // The backup in the partition's last sector, then the primary.
  const Piece boot[] = {
      {m_bootBuffer.get(), bps, m_start + l.totalSectors},
      {m_bootBuffer.get(), bps, m_start},
  };
  ReportPhase(FormatPhase::kWritingMetadata);
  if (const int32_t rc = WritePieces(boot, std::size(boot), RegionPass::kData); rc != 0) return rc;
  m_left = FormatFailure::Left::kNewVolumeUnsure;
  ReportPhase(FormatPhase::kFlushing);
  return FlushStorage();
}

int32_t CFormatNTFS_Working::ClearOldBootSectors() {
  const uint64_t bps = m_layout.bytesPerSector;
  // $Boot's sectors with the place of a FAT32 backup boot sector (sector
  // 6), and the partition's last sector, where an NTFS volume keeps its
  // backup (this one too).
  const uint64_t head =
      std::min<uint64_t>(std::max<uint64_t>(m_layout.bootSize / bps, 7), m_sectorCount - 1);
  const uint64_t ranges[][2] = {
      {m_start, head},
      {m_start + m_sectorCount - 1, 1},
  };
  // The first range holds the old boot sector: once it is zeroed, the old
  // volume is gone.
  m_left = FormatFailure::Left::kOldVolumeTouched;
  for (const auto& r : ranges) {
    if (uint32_t err = Zero(r[0], r[1]); err != 0) {
      Diag("ntfs: clearing sector %llu failed: errno %u", static_cast<unsigned long long>(r[0]),
           err);
      return kErrFormatNtfs;
    }
    m_left = FormatFailure::Left::kOldVolumeCleared;
  }
  return FlushStorage();
}

int32_t CFormatNTFS_Working::FlushStorage() {
  if (uint32_t err = m_storage->Flush(); err != 0) {
    Diag("ntfs: flush failed: errno %u", err);
    NoteFailure(FormatFailure::Call::kFlush, 0, 0, err);
    return kErrFormatNtfs;
  }
  return 0;
}

int32_t CFormatNTFS_Working::WritePieces(const Piece* pieces, size_t count, RegionPass pass) {
  for (size_t i = 0; i < count; ++i) {
    const Piece& p = pieces[i];
    if (uint32_t err = WriteRegion(p, pass); err != 0) {
      Diag("ntfs: write at sector %llu failed: errno %u", static_cast<unsigned long long>(p.sector),
           err);
      return kErrFormatNtfs;
    }
    if (pass == RegionPass::kData) Progress(p.bytes);
  }
  return 0;
}

int32_t CFormatNTFS_Working::BuildMftRecords() {
  m_mftBuffer.reset(static_cast<uint8_t*>(std::calloc(m_layout.mftSize, 1)));
  if (!m_mftBuffer) return kErrNotEnoughMemory;
  const ntfs::SystemRecordInput records{&m_layout, m_formatTime, m_label};
  return ntfs::BuildSystemRecords(records, m_mftBuffer.get()) ? 0 : kErrFormatNtfs;
}

uint32_t CFormatNTFS_Working::WriteRegion(const Piece& piece, RegionPass pass) {
  const uint8_t* data = piece.data;
  const uint64_t sector = piece.sector;
  const uint64_t bps = m_layout.bytesPerSector;
  const uint64_t sectors = piece.bytes / bps;
  const uint64_t minZeroRun = std::max<uint64_t>(1, kMinZeroRunBytes / bps);
  // The zero sectors from s on (0: s holds data). A bitmap's bytes that it
  // knows are zero are passed over unread.
  auto zeroRun = [&](uint64_t s) {
    uint64_t e = s;
    while (e < sectors) {
      if (piece.bitmap != nullptr) {
        if (const uint64_t known = piece.bitmap->ZeroBytesAt(e * bps) / bps; known > 0) {
          e += known;
          continue;
        }
      }
      if (!IsZero(data + e * bps, bps)) break;
      ++e;
    }
    return std::min(e, sectors) - s;
  };
  uint64_t i = 0;
  while (i < sectors) {
    // [i, j) is written; [j, z) is a long zero run (possibly empty).
    uint64_t j = i, z = i;
    while (j < sectors) {
      const uint64_t run = zeroRun(j);
      if (run == 0) {
        ++j;
        continue;
      }
      z = j + run;
      if (run >= minZeroRun) break;
      j = z;
    }
    if (z < j) z = j;
    // A stretch of short zero runs only (the whole region, or its end) is
    // zeroed too: a device is never sent a write of zeros.
    if (zeroRun(i) >= j - i) j = i;
    for (uint64_t s = i; pass == RegionPass::kData && s < j;) {
      const uint64_t n = std::min(j - s, kMaxSectorsPerRequest);
      if (uint32_t err = Write(data + s * bps, sector + s, n); err != 0) return err;
      s += n;
    }
    if (pass == RegionPass::kZeros && z > j) {
      if (uint32_t err = Zero(sector + j, z - j); err != 0) return err;
    }
    i = z;
  }
  return 0;
}

uint32_t CFormatNTFS_Working::WriteLogFile() {
  const uint64_t bps = m_layout.bytesPerSector;
  const uint64_t requestSectors = std::max<uint64_t>(1, kLogRequestBytes / bps);
  const uint64_t logSectors = m_layout.logSize / bps;
  const uint64_t bufferSectors = std::min(requestSectors, logSectors);
  if (bufferSectors == 0) return 0;
  std::unique_ptr<uint8_t[]> ones(new uint8_t[bufferSectors * bps]);
  std::memset(ones.get(), 0xFF, bufferSectors * bps);
  const uint64_t first = SectorOfLcn(m_layout.logLcn);
  uint64_t pending = 0;
  for (uint64_t done = 0; done < logSectors;) {
    const uint64_t n = std::min(bufferSectors, logSectors - done);
    if (uint32_t err = Write(ones.get(), first + done, n); err != 0) return err;
    done += n;
    pending += n * bps;
    if (pending >= kLogProgressBytes || done == logSectors) {
      Progress(pending);
      pending = 0;
    }
  }
  return 0;
}

uint32_t CFormatNTFS_Working::Write(const uint8_t* data, uint64_t sector, uint64_t sectors) {
  const uint32_t err = m_storage->WriteSectors(data, sector, static_cast<int32_t>(sectors),
                                               static_cast<int32_t>(m_layout.bytesPerSector));
  return err != 0 ? NoteFailure(FormatFailure::Call::kWrite, sector, sectors, err) : 0;
}

uint32_t CFormatNTFS_Working::Zero(uint64_t sector, uint64_t sectors) {
  const uint32_t err =
      m_storage->ZeroSectors(sector, sectors, static_cast<int32_t>(m_layout.bytesPerSector));
  return err != 0 ? NoteFailure(FormatFailure::Call::kZero, sector, sectors, err) : 0;
}

}  // namespace zt
