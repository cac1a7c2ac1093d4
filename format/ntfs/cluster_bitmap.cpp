#include "format/ntfs/cluster_bitmap.h"

#include <cstring>

namespace zt::ntfs {

bool ClusterBitmap::Create(uint64_t bits) {
  if (bits == 0) return false;
  const uint64_t size = (bits + 7) / 8;
  uint8_t* p = static_cast<uint8_t*>(std::calloc(size, 1));
  if (p == nullptr) return false;
  m_bytes.reset(p);
  m_size = size;
  m_lastBit = bits - 1;
  return true;
}

bool ClusterBitmap::SetRange(int64_t first, uint64_t count, bool value) {
  if (!m_bytes || first < 0 || static_cast<uint64_t>(first) > m_lastBit) return false;
  uint64_t begin = static_cast<uint64_t>(first);
  uint64_t end = count > m_lastBit + 1 - begin ? m_lastBit + 1 : begin + count;
  uint8_t* b = m_bytes.get();
  // Single bits up to a byte boundary, whole bytes, then the tail bits.
  for (; begin < end && begin % 8 != 0; ++begin) {
    if (value)
      b[begin / 8] |= static_cast<uint8_t>(1u << (begin % 8));
    else
      b[begin / 8] &= static_cast<uint8_t>(~(1u << (begin % 8)));
  }
  if (end - begin >= 8) {
    const uint64_t bytes = (end - begin) / 8;
    std::memset(b + begin / 8, value ? 0xFF : 0x00, bytes);
    begin += bytes * 8;
  }
  for (; begin < end; ++begin) {
    if (value)
      b[begin / 8] |= static_cast<uint8_t>(1u << (begin % 8));
    else
      b[begin / 8] &= static_cast<uint8_t>(~(1u << (begin % 8)));
  }
  return true;
}

bool ClusterBitmap::Test(int64_t i) const {
  if (!m_bytes || i < 0 || static_cast<uint64_t>(i) > m_lastBit) return false;
  return (m_bytes.get()[i / 8] >> (i % 8)) & 1;
}

void ClusterBitmap::Fill(bool clear) {
  if (!m_bytes) return;
  if (!clear) {
    std::memset(m_bytes.get(), 0xFF, m_size);
    return;
  }
  // Fresh zero pages; keep the old bytes when the memory is not there.
  if (uint8_t* p = static_cast<uint8_t*>(std::calloc(m_size, 1)))
    m_bytes.reset(p);
  else
    std::memset(m_bytes.get(), 0, m_size);
}

}  // namespace zt::ntfs
