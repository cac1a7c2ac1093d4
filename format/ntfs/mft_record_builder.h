// Assembles one MFT file record: the "FILE" header sized for the record
// size, the attributes in the order added (ids 0, 1, ...), the end marker,
// and the update sequence protection. A record is either complete or not
// written at all: Write fails when the attributes do not fit.
#pragma once

#include <cstdint>
#include <vector>

#include "format/ntfs/attribute_builder.h"

namespace zt::ntfs {

struct RecordHeaderFields {
  uint16_t sequence = 1;
  uint16_t linkCount = 0;
  uint16_t flags = 0;
  uint32_t recordNumber = 0;
};

class MftRecordBuilder {
 public:
  MftRecordBuilder(uint32_t recordSize, const RecordHeaderFields& fields);

  void Add(Bytes attribute);

  // Offset of the first attribute for a record of recordSize bytes: after the
  // header and the update sequence array, on an 8-byte boundary.
  static uint32_t FirstAttributeOffset(uint32_t recordSize);

  // Bytes in use once written.
  uint32_t BytesInUse() const;

  // Writes the protected record into dest (recordSize bytes, overwritten
  // whole). Returns false when the attributes do not fit.
  bool Write(uint8_t* dest, uint16_t updateSequenceNumber) const;

 private:
  uint32_t m_recordSize;
  RecordHeaderFields m_fields;
  std::vector<Bytes> m_attributes;
};

}  // namespace zt::ntfs
