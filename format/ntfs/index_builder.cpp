/*
 * Builds NTFS index entries as little-endian byte strings and packs them into either an index root
 * value or a fixed-size INDX block. Entries are made first, then handed over as a span and copied
 * back to back in the order given. Nothing here sorts them or adds the end entry, so the caller
 * must pass them in collation order with EndIndexEntry last.
 */
#include "format/ntfs/index_builder.h"

#include <cstring>

#include "base/byte_order.h"
#include "base/layout/ntfs_layout.h"
#include "format/ntfs/update_sequence.h"

namespace zt::ntfs {
namespace {

// The stored length includes the padding, since a reader steps to the next entry by adding it; the
// key length does not. With a 16-byte header, a 5-byte key and no data make a 24-byte entry.
Bytes EntryShell(uint32_t keyLength, uint32_t dataLength, uint16_t flags) {
  Bytes e(RoundUp(ie::kKey + keyLength + dataLength, 8), 0);
  StoreLE16(&e[ie::kLength], static_cast<uint16_t>(e.size()));
  StoreLE16(&e[ie::kKeyLength], static_cast<uint16_t>(keyLength));
  StoreLE16(&e[ie::kFlags], flags);
  return e;
}

uint32_t TotalLength(std::span<const Bytes> entries) {
  uint32_t n = 0;
  for (const Bytes& e : entries) n += static_cast<uint32_t>(e.size());
  return n;
}

void CopyEntries(uint8_t* dest, std::span<const Bytes> entries) {
  for (const Bytes& e : entries) {
    std::memcpy(dest, e.data(), e.size());
    dest += e.size();
  }
}

}  // namespace

Bytes FileNameIndexEntry(uint64_t fileReference, std::span<const uint8_t> fileNameKey) {
  Bytes e = EntryShell(static_cast<uint32_t>(fileNameKey.size()), 0, 0);
  StoreLE64(&e[ie::kFileReference], fileReference);
  std::copy(fileNameKey.begin(), fileNameKey.end(), e.begin() + ie::kKey);
  return e;
}

Bytes ViewIndexEntry(std::span<const uint8_t> key, std::span<const uint8_t> data) {
  Bytes e = EntryShell(static_cast<uint32_t>(key.size()), static_cast<uint32_t>(data.size()), 0);
  // Data follows the key directly, and only the end of the entry is padded.
  const uint32_t dataOffset = ie::kKey + static_cast<uint32_t>(key.size());
  StoreLE16(&e[ie::kDataOffset], static_cast<uint16_t>(dataOffset));
  StoreLE16(&e[ie::kDataLength], static_cast<uint16_t>(data.size()));
  std::copy(key.begin(), key.end(), e.begin() + ie::kKey);
  std::copy(data.begin(), data.end(), e.begin() + dataOffset);
  return e;
}

Bytes EndIndexEntry(std::optional<uint64_t> subnodeVcn) {
  // The subnode VCN sits in the last 8 bytes of the entry.
  Bytes e(ie::kEndEntrySize + (subnodeVcn ? 8 : 0), 0);
  StoreLE16(&e[ie::kLength], static_cast<uint16_t>(e.size()));
  StoreLE16(&e[ie::kFlags], ie::kFlagLast | (subnodeVcn ? ie::kFlagSubnode : 0));
  // Tests whether a VCN was given, not its value, because 0 is a valid subnode VCN.
  if (subnodeVcn) StoreLE64(&e[e.size() - 8], *subnodeVcn);
  return e;
}

Bytes IndexRootValue(const IndexRootFields& f, std::span<const Bytes> entries) {
  // Counted from the index header, so the root fields before it are left out.
  const uint32_t length = ih::kSize + TotalLength(entries);
  Bytes v(ir::kIndexHeader + length, 0);
  StoreLE32(&v[ir::kIndexedType], f.indexedType);
  StoreLE32(&v[ir::kCollation], f.collation);
  StoreLE32(&v[ir::kBlockSize], f.blockSize);
  v[ir::kClustersPerBlock] = f.clustersPerBlock;
  uint8_t* h = &v[ir::kIndexHeader];
  StoreLE32(h + ih::kEntriesOffset, ih::kSize);
  StoreLE32(h + ih::kIndexLength, length);
  // Equal to the used length: the value is sized to its entries and has no spare room.
  StoreLE32(h + ih::kAllocatedSize, length);
  h[ih::kFlags] = f.flags;
  CopyEntries(h + ih::kSize, entries);
  return v;
}

Bytes IndexBlock(uint32_t blockSize, uint64_t vcn, std::span<const Bytes> entries,
                 uint16_t updateSequenceNumber) {
  // One slot for the sequence number and one for each stride: 4096 bytes in strides of 512 need 9.
  const uint32_t usaCount = blockSize / kFixupStride + 1;
  // Entries start after the array, on an 8-byte boundary, counted from the
  // index header.
  const uint32_t entriesOffset =
      static_cast<uint32_t>(RoundUp(ib::kUsa + 2 * usaCount, 8)) - ib::kIndexHeader;
  const uint32_t length = entriesOffset + TotalLength(entries);
  const uint32_t allocated = blockSize - ib::kIndexHeader;
  // Entries that do not fit give an empty result, which callers must check for.
  if (length > allocated) return {};
  Bytes b(blockSize, 0);
  std::memcpy(&b[ib::kSignature], "INDX", 4);
  StoreLE16(&b[ib::kUsaOffset], ib::kUsa);
  StoreLE16(&b[ib::kUsaCount], static_cast<uint16_t>(usaCount));
  StoreLE64(&b[ib::kVcn], vcn);
  uint8_t* h = &b[ib::kIndexHeader];
  StoreLE32(h + ih::kEntriesOffset, entriesOffset);
  StoreLE32(h + ih::kIndexLength, length);
  // Covers the rest of the block; the bytes between length and this stay zero as free space.
  StoreLE32(h + ih::kAllocatedSize, allocated);
  CopyEntries(h + entriesOffset, entries);
  // Has to come last: the fixup swaps the final two bytes of each stride for the sequence number
  // and saves the originals in the array, so a later write could break the match.
  if (!ApplyUpdateSequence(b.data(), blockSize, updateSequenceNumber)) return {};
  return b;
}

}  // namespace zt::ntfs
