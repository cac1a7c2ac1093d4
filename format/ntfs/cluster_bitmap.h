// A bit array with one bit per cluster (or per MFT record), 1 = in use.
// Bit i is bit (i mod 8) of byte i / 8. The bytes come zeroed from calloc so
// that a bitmap of a huge volume costs memory only for the pages that hold
// set bits; clearing it takes fresh zero pages instead of touching them all.
// The bitmap remembers which bytes were ever set since it was last cleared,
// so a writer can pass over the rest, known zero, without reading it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace zt::ntfs {

class ClusterBitmap {
 public:
  // Fails for 0 bits or when the memory is not there.
  bool Create(uint64_t bits);

  // Sets (value true) or clears count bits from first. Fails and changes
  // nothing when first is negative or past the last bit; a range that runs
  // past the last bit stops there.
  bool SetRange(int64_t first, uint64_t count, bool value);

  // False for a bit outside the map.
  bool Test(int64_t i) const;

  // All bytes 0x00 (clear) or 0xFF.
  void Fill(bool clear);

  const uint8_t* Data() const { return m_bytes.get(); }
  uint64_t ByteSize() const { return m_size; }
  uint64_t LastBit() const { return m_lastBit; }

  // How many bytes from byte on (up to the end) no bit was set in since
  // the bitmap was created or last cleared: they are all zero. 0 when byte
  // may hold a set bit or lies past the end.
  uint64_t ZeroBytesAt(uint64_t byte) const;

 private:
  struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  // Adds [begin, end) to the bytes that may hold set bits.
  void NoteSet(uint64_t begin, uint64_t end);

  std::unique_ptr<uint8_t, FreeDeleter> m_bytes;
  // Sorted, disjoint, not adjacent byte ranges [first, second) that may
  // hold set bits; every byte outside them is zero.
  std::vector<std::pair<uint64_t, uint64_t>> m_setBytes;
  uint64_t m_size = 0;
  uint64_t m_lastBit = 0;
};

}  // namespace zt::ntfs
