// A bit array with one bit per cluster (or per MFT record), 1 = in use.
// Bit i is bit (i mod 8) of byte i / 8. The bytes come zeroed from calloc so
// that a bitmap of a huge volume costs memory only for the pages that hold
// set bits; clearing it takes fresh zero pages instead of touching them all.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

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

 private:
  struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t, FreeDeleter> m_bytes;
  uint64_t m_size = 0;
  uint64_t m_lastBit = 0;
};

}  // namespace zt::ntfs
