/*
 * Keeps the bits in a byte buffer and, beside it, a list of byte ranges that may hold ones.
 * Setting bits widens the list through NoteSet, while clearing a range leaves it alone, so the
 * list may name zero bytes but does not miss a set one. ZeroBytesAt answers from that list without
 * looking at the buffer.
 */
#include "format/ntfs/cluster_bitmap.h"

#include <algorithm>
#include <cstring>

namespace zt::ntfs {

bool ClusterBitmap::Create(uint64_t bits) {
  if (bits == 0) return false;
  const uint64_t size = (bits + 7) / 8;
  uint8_t* p = static_cast<uint8_t*>(std::calloc(size, 1));
  // Nothing has changed yet, so a failed call leaves an earlier bitmap intact.
  if (p == nullptr) return false;
  m_bytes.reset(p);
  m_size = size;
  m_lastBit = bits - 1;
  m_setBytes.clear();
  return true;
}

bool ClusterBitmap::SetRange(int64_t first, uint64_t count, bool value) {
  if (!m_bytes || first < 0 || static_cast<uint64_t>(first) > m_lastBit) return false;
  uint64_t begin = static_cast<uint64_t>(first);
  // Compares count with the room left, because begin + count could wrap. With 100 bits, first 90
  // and count 20, end becomes 100.
  uint64_t end = count > m_lastBit + 1 - begin ? m_lastBit + 1 : begin + count;
  uint8_t* b = m_bytes.get();
  if (value && begin < end) NoteSet(begin / 8, (end - 1) / 8 + 1);
  // Single bits up to a byte boundary, whole bytes, then the tail bits.
  for (; begin < end && begin % 8 != 0; ++begin) {
    if (value)
      b[begin / 8] |= static_cast<uint8_t>(1u << (begin % 8));
    else
      b[begin / 8] &= static_cast<uint8_t>(~(1u << (begin % 8)));
  }
  // begin is byte-aligned here or equal to end. For bits 5 to 29 the loop above took 5 to 7,
  // memset covers bytes 1 and 2, and 24 to 29 remain.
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
    // The unused bits past m_lastBit in the final byte become ones too.
    m_setBytes.assign(1, {0, m_size});
    return;
  }
  m_setBytes.clear();
  // Fresh zero pages; keep the old bytes when the memory is not there.
  if (uint8_t* p = static_cast<uint8_t*>(std::calloc(m_size, 1)))
    m_bytes.reset(p);
  else
    std::memset(m_bytes.get(), 0, m_size);
}

uint64_t ClusterBitmap::ZeroBytesAt(uint64_t byte) const {
  // With 100 bytes and one range [10, 20), byte 5 gives 5, byte 12 gives 0 and byte 20 gives 80.
  if (byte >= m_size) return 0;
  // The first range that ends after byte.
  const auto next = std::upper_bound(
      m_setBytes.begin(), m_setBytes.end(), byte,
      [](uint64_t b, const std::pair<uint64_t, uint64_t>& r) { return b < r.second; });
  if (next == m_setBytes.end()) return m_size - byte;
  return next->first > byte ? next->first - byte : 0;
}

void ClusterBitmap::NoteSet(uint64_t begin, uint64_t end) {
  // Ranges that overlap or touch [begin, end) merge with it.
  auto first = std::lower_bound(
      m_setBytes.begin(), m_setBytes.end(), begin,
      [](const std::pair<uint64_t, uint64_t>& r, uint64_t b) { return r.second < b; });
  // Adding [4, 8) to [2, 4) and [8, 9) leaves the single range [2, 9).
  auto last = first;
  while (last != m_setBytes.end() && last->first <= end) {
    begin = std::min(begin, last->first);
    end = std::max(end, last->second);
    ++last;
  }
  first = m_setBytes.erase(first, last);
  m_setBytes.insert(first, {begin, end});
}

}  // namespace zt::ntfs
