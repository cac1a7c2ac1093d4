/*
 * Gathers finished attributes and lays them out as one fixed-size file record. Add only stores
 * them; Write checks the total size first, then fills in the header, the attributes and the end
 * marker, and protects the record as its last step. The size check and the header fields use the
 * same sizing methods, so they agree.
 */
#include "format/ntfs/mft_record_builder.h"

#include <cstring>

#include "base/byte_order.h"
#include "base/layout/ntfs_layout.h"
#include "format/ntfs/update_sequence.h"

namespace zt::ntfs {

MftRecordBuilder::MftRecordBuilder(uint32_t recordSize, const RecordHeaderFields& fields)
    : m_recordSize(recordSize), m_fields(fields) {}

void MftRecordBuilder::Add(Bytes attribute) { m_attributes.push_back(std::move(attribute)); }

uint32_t MftRecordBuilder::FirstAttributeOffset(uint32_t recordSize) {
  // One word for the sequence number and one for each stride: 1024 / 512 + 1 = 3 words, so 6 bytes
  // follow rec::kUsa before the rounding.
  const uint32_t usaCount = recordSize / kFixupStride + 1;
  return static_cast<uint32_t>(RoundUp(rec::kUsa + 2 * usaCount, 8));
}

uint32_t MftRecordBuilder::BytesInUse() const {
  uint32_t used = FirstAttributeOffset(m_recordSize);
  for (const Bytes& a : m_attributes) used += static_cast<uint32_t>(a.size());
  return used + rec::kEndMarkerSize;
}

bool MftRecordBuilder::Write(uint8_t* dest, uint16_t updateSequenceNumber) const {
  // Tested before the memset, so attributes that do not fit leave dest untouched.
  if (m_recordSize < kFixupStride || BytesInUse() > m_recordSize) return false;
  std::memset(dest, 0, m_recordSize);
  // The signature has no terminator on disk.
  std::memcpy(dest + rec::kSignature, "FILE", 4);  // NOLINT(bugprone-not-null-terminated-result)
  StoreLE16(dest + rec::kUsaOffset, rec::kUsa);
  StoreLE16(dest + rec::kUsaCount, static_cast<uint16_t>(m_recordSize / kFixupStride + 1));
  StoreLE16(dest + rec::kSequence, m_fields.sequence);
  StoreLE16(dest + rec::kLinkCount, m_fields.linkCount);
  const uint32_t first = FirstAttributeOffset(m_recordSize);
  StoreLE16(dest + rec::kFirstAttribute, static_cast<uint16_t>(first));
  StoreLE16(dest + rec::kFlags, m_fields.flags);
  StoreLE32(dest + rec::kBytesInUse, BytesInUse());
  StoreLE32(dest + rec::kBytesAllocated, m_recordSize);
  StoreLE16(dest + rec::kNextAttributeId, static_cast<uint16_t>(m_attributes.size()));
  StoreLE32(dest + rec::kRecordNumber, m_fields.recordNumber);

  uint32_t at = first;
  uint16_t id = 0;
  for (const Bytes& a : m_attributes) {
    std::memcpy(dest + at, a.data(), a.size());
    // Replaces whatever id the attribute was built with, so that the attribute count in the header
    // is the next free id.
    StoreLE16(dest + at + attr::kId, id++);
    at += static_cast<uint32_t>(a.size());
  }
  StoreLE32(dest + at, rec::kEndMarker);
  // Has to stay last: the protection swaps out the final two bytes of each stride, and a later
  // store could overwrite them.
  return ApplyUpdateSequence(dest, m_recordSize, updateSequenceNumber);
}

}  // namespace zt::ntfs
