/*
 * Lays out attributes in byte vectors. The two builders compute the offsets, size the vector, and
 * let PutCommonHeader fill the fields both kinds share. A non-resident attribute starts without
 * clusters; SetSingleRun later writes its sizes and run, and may resize the vector, so pointers
 * into it do not survive that call.
 */
#include "format/ntfs/attribute_builder.h"

#include <stdexcept>

#include "base/byte_order.h"
#include "base/layout/ntfs_layout.h"

namespace zt::ntfs {
namespace {

void PutName(Bytes& out, uint32_t offset, std::u16string_view name) {
  for (size_t i = 0; i < name.size(); ++i) StoreLE16(&out[offset + 2 * i], name[i]);
}

// Takes the attribute length from out.size(), so out must already have its final size, with room
// for the name.
void PutCommonHeader(Bytes& out, uint32_t type, bool nonResident, std::u16string_view name,
                     uint32_t nameOffset) {
  // The name length is stored in one byte.
  if (name.size() > 255) throw std::length_error("attribute name too long");
  StoreLE32(&out[attr::kType], type);
  StoreLE32(&out[attr::kLength], static_cast<uint32_t>(out.size()));
  out[attr::kNonResident] = nonResident ? 1 : 0;
  out[attr::kNameLength] = static_cast<uint8_t>(name.size());
  // An unnamed attribute still records where a name would start.
  StoreLE16(&out[attr::kNameOffset], static_cast<uint16_t>(nameOffset));
  PutName(out, nameOffset, name);
}

}  // namespace

Bytes ResidentAttribute(uint32_t type, std::u16string_view name, std::span<const uint8_t> value,
                        bool indexed) {
  const uint32_t nameOffset = attr::kResidentHeaderSize;
  // Name and value each end on an 8-byte boundary. With a 24-byte header and no name, a 12-byte
  // value starts at 24 and ends at 36, so the attribute is 40 bytes long. The value length field
  // still says 12.
  const uint32_t valueOffset = static_cast<uint32_t>(RoundUp(nameOffset + 2 * name.size(), 8));
  Bytes out(RoundUp(valueOffset + value.size(), 8), 0);
  PutCommonHeader(out, type, false, name, nameOffset);
  StoreLE32(&out[attr::kValueLength], static_cast<uint32_t>(value.size()));
  StoreLE16(&out[attr::kValueOffset], static_cast<uint16_t>(valueOffset));
  out[attr::kIndexedFlag] = indexed ? 1 : 0;
  std::copy(value.begin(), value.end(), out.begin() + valueOffset);
  return out;
}

Bytes NonResidentAttribute(uint32_t type, std::u16string_view name) {
  const uint32_t nameOffset = attr::kNonResidentHeaderSize;
  const uint32_t pairsOffset = static_cast<uint32_t>(RoundUp(nameOffset + 2 * name.size(), 8));
  Bytes out(pairsOffset + 8, 0);
  PutCommonHeader(out, type, true, name, nameOffset);
  StoreLE16(&out[attr::kMappingPairsOffset], static_cast<uint16_t>(pairsOffset));
  // The last VCN is the cluster count minus one, so -1 stands for no clusters.
  StoreLE64(&out[attr::kLastVcn], static_cast<uint64_t>(-1));
  return out;
}

// The sign bit has to fit too: 127 and -128 take one byte, but 128 takes two, as a lone 0x80 would
// read back as -128. The loop stops at 7 because the limit for 8 bytes does not fit in int64_t.
uint32_t SignedByteCount(int64_t v) {
  for (uint32_t n = 1; n < 8; ++n) {
    const int64_t limit = int64_t{1} << (8 * n - 1);
    if (v >= -limit && v < limit) return n;
  }
  return 8;
}

// Example: 10000 bytes at cluster 300000 with 4096-byte clusters allocate 12288 bytes, 3 clusters.
// The length takes one byte and the LCN three, so the pairs are 31 03 E0 93 04 and the result is
// 5.
uint32_t SetSingleRun(Bytes& attribute, int64_t lcn, int64_t size, uint32_t clusterSize) {
  if (clusterSize == 0 || size < 0) throw std::invalid_argument("bad run");
  const uint64_t allocated = RoundUp(static_cast<uint64_t>(size), clusterSize);
  const int64_t clusters = static_cast<int64_t>(allocated / clusterSize);
  StoreLE64(&attribute[attr::kAllocatedSize], allocated);
  StoreLE64(&attribute[attr::kDataSize], static_cast<uint64_t>(size));
  StoreLE64(&attribute[attr::kInitializedSize], lcn < 0 ? 0 : static_cast<uint64_t>(size));
  StoreLE64(&attribute[attr::kLastVcn], static_cast<uint64_t>(clusters - 1));

  const uint32_t pairsOffset = LoadLE16(&attribute[attr::kMappingPairsOffset]);
  const uint32_t lengthBytes = SignedByteCount(clusters);
  const uint32_t lcnBytes = lcn < 0 ? 0 : SignedByteCount(lcn);
  const uint32_t needed = 1 + lengthBytes + lcnBytes;

  // The pairs and a terminating zero byte must fit; the attribute keeps a
  // multiple of 8 bytes.
  size_t length = attribute.size();
  if (length - pairsOffset < needed) length = RoundUp(pairsOffset + needed, 8);
  // An exact fit leaves no room for the terminating zero: 8 bytes of pairs in 8 bytes of space
  // grow the attribute by 8 more.
  if (length - pairsOffset == needed) length = RoundUp(length + 8, 8);
  // Cutting back to the pairs offset first makes the second resize zero the whole area, so no
  // bytes of an earlier run remain.
  attribute.resize(pairsOffset);
  attribute.resize(length, 0);
  StoreLE32(&attribute[attr::kLength], static_cast<uint32_t>(length));

  // Taken after the resizes, which may move the buffer.
  uint8_t* p = &attribute[pairsOffset];
  *p++ = static_cast<uint8_t>(lcnBytes << 4 | lengthBytes);
  for (uint32_t i = 0; i < lengthBytes; ++i) *p++ = static_cast<uint8_t>(clusters >> (8 * i));
  // The first run's LCN is stored relative to 0, so the absolute number goes in unchanged. A
  // sparse run writes no LCN bytes.
  for (uint32_t i = 0; i < lcnBytes; ++i) *p++ = static_cast<uint8_t>(lcn >> (8 * i));
  return needed;
}

}  // namespace zt::ntfs
