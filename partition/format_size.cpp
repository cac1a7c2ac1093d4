#include "partition/format_size.h"

#include <string_view>

namespace zt {

namespace {

// Builds a short text from its right end.
class RightToLeft {
 public:
  void Put(std::string_view s) {
    m_pos -= s.size();
    s.copy(m_pos, s.size());
  }
  void Put(char c) { *--m_pos = c; }
  void PutDigits(uint64_t v) {
    do {
      Put(static_cast<char>('0' + v % 10));
      v /= 10;
    } while (v != 0);
  }
  std::string Text() const {
    return std::string(m_pos, static_cast<size_t>(m_text + kSize - m_pos));
  }

 private:
  static constexpr size_t kSize = 48;
  char m_text[kSize];
  char* m_pos = m_text + kSize;
};

// The text "%.2f UNIT" gives for the double nearest n divided by 2^shift,
// worked out in integers: the disk views format three sizes a row, and
// printf's floating-point path was the dearest part of filling a long list.
// The quotient of a double by a power of two is exact, so rounding that
// exact value to hundredths, halves to even as printf does in the default
// rounding mode, gives printf's digits.
std::string Hundredths(int64_t n, unsigned shift, std::string_view unit) {
  // n is at least 1 KiB here; the double nearest it is an integer of at
  // most 2^63, which 64 unsigned bits hold.
  const auto exact = static_cast<uint64_t>(static_cast<double>(n));
  const uint64_t mask = (uint64_t{1} << shift) - 1;
  // The fraction's bits times 100 stay below 2^47.
  const uint64_t fraction = (exact & mask) * 100u;
  uint64_t hundredths = (exact >> shift) * 100u + (fraction >> shift);
  const uint64_t rest = fraction & mask;
  const uint64_t half = uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (hundredths & 1u) != 0)) ++hundredths;
  RightToLeft text;
  text.Put(unit);
  text.Put(' ');
  text.Put(static_cast<char>('0' + hundredths % 10));
  text.Put(static_cast<char>('0' + hundredths / 10 % 10));
  text.Put('.');
  text.PutDigits(hundredths / 100);
  return text.Text();
}

}  // namespace

std::string FormatSize(int64_t n) {
  constexpr int64_t kKB = int64_t{1} << 10;
  constexpr int64_t kMB = int64_t{1} << 20;
  constexpr int64_t kGB = int64_t{1} << 30;
  constexpr int64_t kTB = int64_t{1} << 40;
  if (n >= kTB) return Hundredths(n, 40, "TB");
  if (n >= kGB) return Hundredths(n, 30, "GB");
  if (n >= kMB) return Hundredths(n, 20, "MB");
  if (n >= kKB) return Hundredths(n, 10, "KB");
  // Below 1 KiB (negative counts included) the low 32 bits are shown as is,
  // as a signed count ("%d Bytes").
  const auto low = static_cast<int32_t>(static_cast<uint32_t>(n));
  RightToLeft text;
  text.Put(" Bytes");
  text.PutDigits(low < 0 ? 0u - static_cast<uint32_t>(low) : static_cast<uint32_t>(low));
  if (low < 0) text.Put('-');
  return text.Text();
}

}  // namespace zt
