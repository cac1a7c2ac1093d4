// Directory and view index pieces: entries (file name entries that carry a
// file reference, view entries that carry data), the end entry, the value of
// an $INDEX_ROOT attribute and a whole "INDX" index block. Entries are given
// in collation order; the builders do not sort.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "format/ntfs/attribute_builder.h"

namespace zt::ntfs {

// An entry of a $FILE_NAME index: file reference, then the $FILE_NAME value
// as key.
Bytes FileNameIndexEntry(uint64_t fileReference, std::span<const uint8_t> fileNameKey);

// An entry of a view index ($SDH, $SII, $O, $Q): key, then data.
Bytes ViewIndexEntry(std::span<const uint8_t> key, std::span<const uint8_t> data);

// The entry that closes every entry list; with a subnode it points to the
// index block at that VCN.
Bytes EndIndexEntry(std::optional<uint64_t> subnodeVcn = std::nullopt);

struct IndexRootFields {
  uint32_t indexedType = 0;  // 0 for a view index
  uint32_t collation = 0;
  uint32_t blockSize = 4096;
  uint8_t clustersPerBlock = 0;
  uint8_t flags = 0;  // index header flags
};

// $INDEX_ROOT value: root fields, index header, the entries (end included).
Bytes IndexRootValue(const IndexRootFields& f, std::span<const Bytes> entries);

// A protected "INDX" block of blockSize bytes at vcn holding entries (end
// included). Returns an empty vector when the entries do not fit.
Bytes IndexBlock(uint32_t blockSize, uint64_t vcn, std::span<const Bytes> entries,
                 uint16_t updateSequenceNumber);

}  // namespace zt::ntfs
