// Builds one MFT attribute (header, name, value or mapping pairs) as a byte
// vector whose length is always a multiple of 8. The attribute id is left 0;
// the record builder numbers attributes in the order they are added.
// Non-resident attributes here describe at most one run of clusters, which
// is all a freshly formatted volume needs.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zt::ntfs {

using Bytes = std::vector<uint8_t>;

// A resident attribute holding value; indexed marks $FILE_NAME values that
// a directory index refers to.
Bytes ResidentAttribute(uint32_t type, std::u16string_view name, std::span<const uint8_t> value,
                        bool indexed = false);

// A non-resident attribute with no run yet: header, name and an empty
// mapping pairs list (one terminating zero, padded to 8 bytes).
Bytes NonResidentAttribute(uint32_t type, std::u16string_view name = {});

// Makes a non-resident attribute describe one run of the clusters holding
// size bytes from lcn (a negative lcn is a sparse run with nothing
// initialised). Sizes: data = initialised = size, allocated = size rounded up
// to clusterSize. The attribute grows when the run does not fit. Returns the
// length of the mapping pairs written (without the terminating zero).
uint32_t SetSingleRun(Bytes& attribute, int64_t lcn, int64_t size, uint32_t clusterSize);

// The number of bytes (1 to 8) that holds v as a signed little-endian number.
uint32_t SignedByteCount(int64_t v);

// Rounds v up to a multiple of m (m > 0).
constexpr uint64_t RoundUp(uint64_t v, uint64_t m) { return (v + m - 1) / m * m; }

}  // namespace zt::ntfs
