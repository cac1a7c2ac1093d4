#include "format/ntfs/mft_record_builder.h"

#include <cstring>

#include "base/byte_order.h"
#include "format/ntfs/ntfs_layout.h"
#include "format/ntfs/update_sequence.h"

namespace zt::ntfs {

MftRecordBuilder::MftRecordBuilder(uint32_t recordSize, const RecordHeaderFields& fields)
    : recordSize_(recordSize), fields_(fields) {}

void MftRecordBuilder::Add(Bytes attribute) { attributes_.push_back(std::move(attribute)); }

uint32_t MftRecordBuilder::FirstAttributeOffset(uint32_t recordSize) {
  const uint32_t usaCount = recordSize / kFixupStride + 1;
  return static_cast<uint32_t>(RoundUp(rec::kUsa + 2 * usaCount, 8));
}

uint32_t MftRecordBuilder::BytesInUse() const {
  uint32_t used = FirstAttributeOffset(recordSize_);
  for (const Bytes& a : attributes_) used += static_cast<uint32_t>(a.size());
  return used + rec::kEndMarkerSize;
}

bool MftRecordBuilder::Write(uint8_t* dest, uint16_t updateSequenceNumber) const {
  if (recordSize_ < kFixupStride || BytesInUse() > recordSize_) return false;
  std::memset(dest, 0, recordSize_);
  std::memcpy(dest + rec::kSignature, "FILE", 4);
  StoreLE16(dest + rec::kUsaOffset, rec::kUsa);
  StoreLE16(dest + rec::kUsaCount, static_cast<uint16_t>(recordSize_ / kFixupStride + 1));
  StoreLE16(dest + rec::kSequence, fields_.sequence);
  StoreLE16(dest + rec::kLinkCount, fields_.linkCount);
  const uint32_t first = FirstAttributeOffset(recordSize_);
  StoreLE16(dest + rec::kFirstAttribute, static_cast<uint16_t>(first));
  StoreLE16(dest + rec::kFlags, fields_.flags);
  StoreLE32(dest + rec::kBytesInUse, BytesInUse());
  StoreLE32(dest + rec::kBytesAllocated, recordSize_);
  StoreLE16(dest + rec::kNextAttributeId, static_cast<uint16_t>(attributes_.size()));
  StoreLE32(dest + rec::kRecordNumber, fields_.recordNumber);

  uint32_t at = first;
  uint16_t id = 0;
  for (const Bytes& a : attributes_) {
    std::memcpy(dest + at, a.data(), a.size());
    StoreLE16(dest + at + attr::kId, id++);
    at += static_cast<uint32_t>(a.size());
  }
  StoreLE32(dest + at, rec::kEndMarker);
  return ApplyUpdateSequence(dest, recordSize_, updateSequenceNumber);
}

}  // namespace zt::ntfs
