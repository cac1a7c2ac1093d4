// Space figures of an unmounted NTFS volume from its own structures.
//
// The boot sector gives the cluster size, the volume's clusters and where
// the MFT starts. Record 0 ($MFT) maps the MFT's clusters, record 6 is
// $Bitmap, whose unnamed data attribute holds one bit per cluster, set for
// a cluster in use. Every record is checked (signature, update sequence,
// in use, attribute bounds) and every run must lie inside the volume; any
// doubt ends the reading without figures. So does a volume whose own
// structures do not hold together, as one left half-written would: each of
// the system files' records 0 to 11 must be whole, $MFTMirr must repeat the
// first records of $MFT, $Bitmap must have one bit per cluster, and the
// clusters of the boot sector, $MFT and $Bitmap must be marked in use.
//
// The bitmap of a large volume is tens of MiB, mostly clear: holes of an
// image are passed over without reading, all-zero pages without counting,
// and the rest is counted with the CPU's population count where it has one.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "base/byte_order.h"
#include "base/layout/mbr_layout.h"
#include "base/layout/ntfs_layout.h"
#include "disk/volume_space.h"

namespace zt {
namespace {

// Bitmap bytes read per request.
constexpr uint64_t kBitmapPieceBytes = 256 * 1024;
// The system files' records (0 to 11, $MFT to $Extend) every NTFS volume has.
constexpr uint64_t kSystemRecords = ntfs::kRecExtend + 1;
// $MFTMirr repeats at least this many records of $MFT.
constexpr uint64_t kMirroredRecords = 4;
// The unit of the all-zero check while counting.
constexpr size_t kZeroCheckBytes = 4096;

struct NtfsLayout {
  uint64_t clusterBytes = 0;
  uint64_t clusters = 0;
  uint64_t mftOffset = 0;
  uint32_t recordBytes = 0;
};

bool ParseBoot(const uint8_t* b, uint64_t volumeLength, NtfsLayout* out) {
  if (std::memcmp(b + ntfs::boot::kOemId, ntfs::boot::kOemName, ntfs::boot::kOemIdSize) != 0 ||
      !HasBootSignature(b))
    return false;
  const uint32_t bps = LoadLE16(b + ntfs::boot::kBytesPerSector);
  if (!std::has_single_bit(bps) || bps < 256 || bps > 4096) return false;
  const uint8_t spcByte = b[ntfs::boot::kSectorsPerCluster];
  // Above 128 the byte is a negative power of two of the cluster's sectors.
  uint64_t spc = spcByte;
  if (spcByte > 0x80) {
    const int shift = 256 - spcByte;
    if (shift > 20) return false;
    spc = uint64_t{1} << shift;
  }
  if (!std::has_single_bit(spc)) return false;
  const uint64_t totalSectors = LoadLE64(b + ntfs::boot::kTotalSectors);
  if (totalSectors == 0 || totalSectors > volumeLength / bps) return false;
  const uint64_t clusterBytes = spc * bps;
  const uint64_t clusters = totalSectors / spc;
  const uint64_t mft = LoadLE64(b + ntfs::boot::kMftLcn);
  if (clusters == 0 || mft == 0 || mft >= clusters) return false;
  const auto perRecord = static_cast<int8_t>(b[ntfs::boot::kClustersPerMftRecord]);
  uint64_t recordBytes = 0;
  if (perRecord < 0) {
    if (-perRecord > 16) return false;
    recordBytes = uint64_t{1} << -perRecord;
  } else {
    recordBytes = static_cast<uint64_t>(perRecord) * clusterBytes;
  }
  if (!std::has_single_bit(recordBytes) || recordBytes < ntfs::kFixupStride || recordBytes > 65536)
    return false;
  out->clusterBytes = clusterBytes;
  out->clusters = clusters;
  out->mftOffset = mft * clusterBytes;
  out->recordBytes = static_cast<uint32_t>(recordBytes);
  return true;
}

// Checks a file record and undoes its update sequence in place.
bool FixRecord(std::vector<uint8_t>& r) {
  if (std::memcmp(r.data(), "FILE", 4) != 0) return false;
  const size_t usaOffset = LoadLE16(&r[ntfs::rec::kUsaOffset]);
  const size_t usaCount = LoadLE16(&r[ntfs::rec::kUsaCount]);
  const size_t strides = r.size() / ntfs::kFixupStride;
  if (usaCount != strides + 1 || usaOffset < 42 || usaOffset + 2 * usaCount > r.size())
    return false;
  const uint16_t usn = LoadLE16(&r[usaOffset]);
  for (size_t i = 0; i < strides; ++i) {
    uint8_t* tail = &r[(i + 1) * ntfs::kFixupStride - 2];
    if (LoadLE16(tail) != usn) return false;  // a torn or damaged record
    std::memcpy(tail, &r[usaOffset + 2 * (i + 1)], 2);
  }
  if ((LoadLE16(&r[ntfs::rec::kFlags]) & ntfs::rec::kFlagInUse) == 0) return false;
  return LoadLE64(&r[ntfs::rec::kBaseRecord]) == 0;
}

struct Run {
  uint64_t vcn;
  uint64_t lcn;  // first cluster on the volume
  uint64_t length;
};

// The run of a stream that holds cluster vcn of it; null when none does.
const Run* RunHolding(const std::vector<Run>& runs, uint64_t vcn) {
  for (const Run& r : runs) {
    if (vcn >= r.vcn && vcn < r.vcn + r.length) return &r;
  }
  return nullptr;
}

// The unnamed $DATA attribute of a fixed record: resident bytes, or the runs
// of a non-resident one with its data size.
struct DataAttribute {
  bool resident = false;
  std::vector<uint8_t> value;
  std::vector<Run> runs;
  uint64_t dataSize = 0;
};

bool DecodeRuns(const uint8_t* p, const uint8_t* end, const NtfsLayout& layout, uint64_t startVcn,
                std::vector<Run>* runs) {
  uint64_t vcn = startVcn;
  int64_t lcn = 0;
  while (p < end && *p != 0) {
    const int lengthBytes = *p & 0x0F;
    const int offsetBytes = *p >> 4;
    ++p;
    // A sparse run (no offset) has no place in the volume's own metadata.
    if (lengthBytes == 0 || lengthBytes > 8 || offsetBytes == 0 || offsetBytes > 8) return false;
    if (end - p < lengthBytes + offsetBytes) return false;
    uint64_t length = 0;
    for (int i = 0; i < lengthBytes; ++i) length |= uint64_t{p[i]} << (8 * i);
    p += lengthBytes;
    uint64_t delta = 0;
    for (int i = 0; i < offsetBytes; ++i) delta |= uint64_t{p[i]} << (8 * i);
    if (offsetBytes < 8 && (p[offsetBytes - 1] & 0x80) != 0)
      delta |= ~uint64_t{0} << (8 * offsetBytes);
    p += offsetBytes;
    lcn += static_cast<int64_t>(delta);
    if (length == 0 || lcn <= 0 || static_cast<uint64_t>(lcn) >= layout.clusters ||
        length > layout.clusters - static_cast<uint64_t>(lcn)) {
      return false;
    }
    runs->push_back({vcn, static_cast<uint64_t>(lcn), length});
    vcn += length;
    // No stream of the volume is larger than the volume, which also keeps
    // every byte offset of the stream within 64 bits.
    if (vcn > layout.clusters || runs->size() > 65536) return false;
  }
  return true;
}

bool FindData(const std::vector<uint8_t>& r, const NtfsLayout& layout, DataAttribute* out) {
  size_t at = LoadLE16(&r[ntfs::rec::kFirstAttribute]);
  while (at + 16 <= r.size()) {
    const uint32_t type = LoadLE32(&r[at + ntfs::attr::kType]);
    if (type == ntfs::rec::kEndMarker) return false;
    const uint32_t length = LoadLE32(&r[at + ntfs::attr::kLength]);
    if (length < 16 || length > r.size() - at || (length & 7) != 0) return false;
    const uint8_t* a = &r[at];
    if (type == ntfs::kData && a[ntfs::attr::kNameLength] == 0) {
      if (a[ntfs::attr::kNonResident] == 0) {
        if (length < 24) return false;
        const uint32_t valueLength = LoadLE32(a + ntfs::attr::kValueLength);
        const uint16_t valueOffset = LoadLE16(a + ntfs::attr::kValueOffset);
        if (valueOffset > length || valueLength > length - valueOffset) return false;
        out->resident = true;
        out->value.assign(a + valueOffset, a + valueOffset + valueLength);
        out->dataSize = valueLength;
        return true;
      }
      if (length < 64) return false;
      const uint16_t runsOffset = LoadLE16(a + ntfs::attr::kMappingPairsOffset);
      if (runsOffset >= length) return false;
      out->dataSize = LoadLE64(a + ntfs::attr::kDataSize);
      const uint64_t allocated = LoadLE64(a + ntfs::attr::kAllocatedSize);
      if (out->dataSize > allocated) return false;
      // The attribute must hold the whole stream (no attribute list).
      if (LoadLE64(a + ntfs::attr::kFirstVcn) != 0) return false;
      if (!DecodeRuns(a + runsOffset, a + length, layout, 0, &out->runs)) return false;
      uint64_t mapped = 0;
      for (const Run& run : out->runs) mapped += run.length;
      return mapped * layout.clusterBytes >= out->dataSize;
    }
    at += length;
  }
  return false;
}

// Reads bytes [offset, offset + bytes) of a non-resident stream; when
// holeRead is given and a piece lies in a hole of the image, it is filled
// with zeros without reading.
bool ReadStream(const VolumeBytes& volume, const NtfsLayout& layout, const std::vector<Run>& runs,
                uint64_t offset, uint8_t* buffer, uint64_t bytes) {
  while (bytes > 0) {
    const uint64_t vcn = offset / layout.clusterBytes;
    const Run* run = RunHolding(runs, vcn);
    if (run == nullptr) return false;
    const uint64_t inRun = (run->vcn + run->length) * layout.clusterBytes - offset;
    const uint64_t n = std::min(bytes, inRun);
    const uint64_t at =
        (run->lcn + (vcn - run->vcn)) * layout.clusterBytes + offset % layout.clusterBytes;
    if (volume.HoleBytesAt(at, n) >= n) {
      std::memset(buffer, 0, static_cast<size_t>(n));
    } else if (!volume.Read(at, buffer, static_cast<size_t>(n))) {
      return false;
    }
    buffer += n;
    offset += n;
    bytes -= n;
  }
  return true;
}

bool ReadRecord(const VolumeBytes& volume, const NtfsLayout& layout, const std::vector<Run>* mft,
                uint64_t number, std::vector<uint8_t>* record) {
  record->assign(layout.recordBytes, 0);
  const uint64_t offset = number * layout.recordBytes;
  bool ok = mft == nullptr
                ? volume.Read(layout.mftOffset + offset, record->data(), record->size())
                : ReadStream(volume, layout, *mft, offset, record->data(), record->size());
  return ok && FixRecord(*record);
}

// Set bits of words 64-bit words at p, by whichever population count the
// build's baseline has (a table-free bit trick on plain x86-64).
uint64_t CountWordsPortable(const uint8_t* p, size_t words) {
  uint64_t n = 0;
  for (size_t i = 0; i < words; ++i) n += static_cast<uint64_t>(std::popcount(LoadLE64(p + 8 * i)));
  return n;
}

#if defined(__x86_64__) || defined(__i386__)
// The same built for the popcnt instruction, called only where the CPU
// has it.
__attribute__((target("popcnt"))) uint64_t CountWordsPopcnt(const uint8_t* p, size_t words) {
  uint64_t n = 0;
  for (size_t i = 0; i < words; ++i) {
    uint64_t w;
    std::memcpy(&w, p + 8 * i, 8);
    n += static_cast<uint64_t>(__builtin_popcountll(w));
  }
  return n;
}
#endif

using CountWords = uint64_t (*)(const uint8_t*, size_t);

CountWords PickCountWords() {
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("popcnt")) return CountWordsPopcnt;
#endif
  return CountWordsPortable;
}

bool AllZero(const uint8_t* p, size_t bytes) {
  uint64_t any = 0;
  for (size_t i = 0; i + 8 <= bytes; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    any |= w;
  }
  for (size_t i = bytes & ~size_t{7}; i < bytes; ++i) any |= p[i];
  return any == 0;
}

uint64_t CountSetBits(const uint8_t* p, uint64_t bits) {
  static const CountWords countWords = PickCountWords();
  uint64_t n = 0;
  const uint64_t whole = bits / 8;
  uint64_t i = 0;
  // Page by page, passing over the clear pages that make up most of a
  // large volume's bitmap.
  while (i + 8 <= whole) {
    const size_t bytes =
        static_cast<size_t>(std::min<uint64_t>(kZeroCheckBytes, whole - i)) & ~size_t{7};
    if (!AllZero(p + i, bytes)) n += countWords(p + i, bytes / 8);
    i += bytes;
  }
  for (; i < whole; ++i) n += static_cast<uint64_t>(std::popcount(p[i]));
  if (bits % 8 != 0) {
    const auto mask = static_cast<uint8_t>((1u << (bits % 8)) - 1);
    n += static_cast<uint64_t>(std::popcount(static_cast<uint8_t>(p[whole] & mask)));
  }
  return n;
}

// Set bits among the first bits bits of a non-resident bitmap stream;
// holes of an image count as clear without being read. False when a piece
// cannot be read.
bool CountStreamBits(const VolumeBytes& volume, const NtfsLayout& layout,
                     const std::vector<Run>& runs, uint64_t bits, uint64_t* count) {
  const uint64_t bytes = (bits + 7) / 8;
  std::vector<uint8_t> piece(kBitmapPieceBytes);
  uint64_t n = 0;
  uint64_t at = 0;
  while (at < bytes) {
    const uint64_t vcn = at / layout.clusterBytes;
    const Run* run = RunHolding(runs, vcn);
    if (run == nullptr) return false;
    const uint64_t inRun = (run->vcn + run->length) * layout.clusterBytes - at;
    const uint64_t disk =
        (run->lcn + (vcn - run->vcn)) * layout.clusterBytes + at % layout.clusterBytes;
    uint64_t step = std::min(bytes - at, inRun);
    const uint64_t hole = volume.HoleBytesAt(disk, step);
    if (hole > 0) {
      at += hole;
      continue;
    }
    step = std::min({step, volume.DataBytesAt(disk, step), kBitmapPieceBytes});
    if (step == 0 || !volume.Read(disk, piece.data(), static_cast<size_t>(step))) return false;
    n += CountSetBits(piece.data(), std::min(step * 8, bits - at * 8));
    at += step;
  }
  *count = n;
  return true;
}

// Whether the bitmap marks cluster lcn in use.
bool ClusterMarked(const VolumeBytes& volume, const NtfsLayout& layout, const DataAttribute& bitmap,
                   uint64_t lcn) {
  uint8_t byte = 0;
  if (bitmap.resident) {
    if (lcn / 8 >= bitmap.value.size()) return false;
    byte = bitmap.value[lcn / 8];
  } else if (!ReadStream(volume, layout, bitmap.runs, lcn / 8, &byte, 1)) {
    return false;
  }
  return (byte >> (lcn % 8) & 1) != 0;
}

// $MFTMirr's records must be the first records of $MFT, byte for byte.
bool MirrorMatches(const VolumeBytes& volume, const NtfsLayout& layout, const DataAttribute& mft,
                   const std::vector<uint8_t>& mirrorRecord) {
  DataAttribute mirror;
  if (!FindData(mirrorRecord, layout, &mirror) || mirror.resident) return false;
  const uint64_t records =
      std::min<uint64_t>(kMirroredRecords, mirror.dataSize / layout.recordBytes);
  if (records == 0) return false;
  std::vector<uint8_t> a, b;
  for (uint64_t i = 0; i < records; ++i) {
    if (!ReadRecord(volume, layout, &mft.runs, i, &a)) return false;
    if (!ReadRecord(volume, layout, &mirror.runs, i, &b)) return false;
    if (a != b) return false;
  }
  return true;
}

}  // namespace

bool ReadNtfsVolumeSpace(const VolumeBytes& volume, VolumeSpace* out) {
  uint8_t boot[512];
  if (!volume.Read(0, boot, sizeof boot)) return false;
  NtfsLayout layout;
  if (!ParseBoot(boot, volume.Length(), &layout)) return false;

  std::vector<uint8_t> record;
  DataAttribute mft;
  if (!ReadRecord(volume, layout, nullptr, 0, &record) || !FindData(record, layout, &mft) ||
      mft.resident || mft.dataSize < kSystemRecords * layout.recordBytes) {
    return false;
  }
  // Every system file's record is whole; $MFTMirr's is checked against
  // $MFT, $Bitmap's is read.
  std::vector<uint8_t> mirrorRecord;
  DataAttribute bitmap;
  for (uint64_t i = 1; i < kSystemRecords; ++i) {
    if (!ReadRecord(volume, layout, &mft.runs, i, &record)) return false;
    if (i == ntfs::kRecMftMirr) mirrorRecord = record;
    if (i == ntfs::kRecBitmap && !FindData(record, layout, &bitmap)) return false;
  }
  if (!MirrorMatches(volume, layout, mft, mirrorRecord)) return false;
  const uint64_t bitmapBytes = (layout.clusters + 7) / 8;
  // One bit per cluster; a bitmap that cannot cover every cluster (or is
  // far larger than the volume needs) is not this volume's.
  if (bitmap.dataSize < bitmapBytes || bitmap.dataSize > bitmapBytes + 8 * layout.clusterBytes)
    return false;
  // A bitmap that leaves the volume's own structures free was never
  // written whole.
  if (!ClusterMarked(volume, layout, bitmap, 0)) return false;
  for (const Run& r : mft.runs) {
    if (!ClusterMarked(volume, layout, bitmap, r.lcn)) return false;
  }
  for (const Run& r : bitmap.runs) {
    if (!ClusterMarked(volume, layout, bitmap, r.lcn)) return false;
  }

  uint64_t used = 0;
  if (bitmap.resident) {
    used = CountSetBits(bitmap.value.data(), layout.clusters);
  } else if (!CountStreamBits(volume, layout, bitmap.runs, layout.clusters, &used)) {
    return false;
  }
  if (used > layout.clusters) return false;
  out->totalBytes = layout.clusters * layout.clusterBytes;
  out->freeBytes = (layout.clusters - used) * layout.clusterBytes;
  return true;
}

}  // namespace zt
