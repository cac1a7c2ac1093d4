/*
 * Derives the upper-case form of UTF-16 code units from a sorted list of runs and serialises the
 * whole mapping as 16-bit words. A single lookup scans the runs from the start, while the table
 * builder asks for code units in increasing order and keeps its place in the runs between lookups.
 * The builder also walks a second sorted list, of stretches that map to themselves, and emits a
 * marker and a length for each. No stretch may overlap a run, or the mappings of that run would be
 * missing from the table.
 */
#include "format/exfat/exfat_upcase_table.h"

#include <cstddef>

#include "base/layout/exfat_layout.h"

namespace zt::exfat {
namespace {

// Code units first..last (stepping by step) map to c + delta.
struct UpCaseRun {
  uint16_t first;
  uint16_t last;
  uint8_t step;
  // Signed, because some upper-case forms lie far above and others far below: 023Ah + 10795 is
  // 2C65h, and 2D00h - 7264 is 10A0h.
  int16_t delta;
};

// The runs are sorted and do not overlap; the forward skip and the early break in UpCaseFrom both
// give wrong answers without that.
constexpr UpCaseRun kRuns[] = {
    {0x0061, 0x007A, 1, -32},   {0x00E0, 0x00F6, 1, -32},  {0x00F8, 0x00FE, 1, -32},
    {0x00FF, 0x00FF, 1, 121},   {0x0101, 0x012F, 2, -1},   {0x0133, 0x0137, 2, -1},
    {0x013A, 0x0148, 2, -1},    {0x014B, 0x0177, 2, -1},   {0x017A, 0x017E, 2, -1},
    {0x0180, 0x0180, 1, 195},   {0x0183, 0x0185, 2, -1},   {0x0188, 0x0188, 1, -1},
    {0x018C, 0x018C, 1, -1},    {0x0192, 0x0192, 1, -1},   {0x0195, 0x0195, 1, 97},
    {0x0199, 0x0199, 1, -1},    {0x019A, 0x019A, 1, 163},  {0x019E, 0x019E, 1, 130},
    {0x01A1, 0x01A5, 2, -1},    {0x01A8, 0x01A8, 1, -1},   {0x01AD, 0x01AD, 1, -1},
    {0x01B0, 0x01B0, 1, -1},    {0x01B4, 0x01B6, 2, -1},   {0x01B9, 0x01B9, 1, -1},
    {0x01BD, 0x01BD, 1, -1},    {0x01BF, 0x01BF, 1, 56},   {0x01C6, 0x01C6, 1, -2},
    {0x01C9, 0x01C9, 1, -2},    {0x01CC, 0x01CC, 1, -2},   {0x01CE, 0x01DC, 2, -1},
    {0x01DD, 0x01DD, 1, -79},   {0x01DF, 0x01EF, 2, -1},   {0x01F3, 0x01F3, 1, -2},
    {0x01F5, 0x01F5, 1, -1},    {0x01F9, 0x021F, 2, -1},   {0x0223, 0x0233, 2, -1},
    {0x023A, 0x023A, 1, 10795}, {0x023C, 0x023C, 1, -1},   {0x023E, 0x023E, 1, 10792},
    {0x0242, 0x0242, 1, -1},    {0x0247, 0x024F, 2, -1},   {0x0253, 0x0253, 1, -210},
    {0x0254, 0x0254, 1, -206},  {0x0256, 0x0257, 1, -205}, {0x0259, 0x0259, 1, -202},
    {0x025B, 0x025B, 1, -203},  {0x0260, 0x0260, 1, -205}, {0x0263, 0x0263, 1, -207},
    {0x0268, 0x0268, 1, -209},  {0x0269, 0x0269, 1, -211}, {0x026B, 0x026B, 1, 10743},
    {0x026F, 0x026F, 1, -211},  {0x0272, 0x0272, 1, -213}, {0x0275, 0x0275, 1, -214},
    {0x027D, 0x027D, 1, 10727}, {0x0280, 0x0280, 1, -218}, {0x0283, 0x0283, 1, -218},
    {0x0288, 0x0288, 1, -218},  {0x0289, 0x0289, 1, -69},  {0x028A, 0x028B, 1, -217},
    {0x028C, 0x028C, 1, -71},   {0x0292, 0x0292, 1, -219}, {0x037B, 0x037D, 1, 130},
    {0x03AC, 0x03AC, 1, -38},   {0x03AD, 0x03AF, 1, -37},  {0x03B1, 0x03C1, 1, -32},
    {0x03C2, 0x03C2, 1, -31},   {0x03C3, 0x03CB, 1, -32},  {0x03CC, 0x03CC, 1, -64},
    {0x03CD, 0x03CE, 1, -63},   {0x03D9, 0x03EF, 2, -1},   {0x03F2, 0x03F2, 1, 7},
    {0x03F8, 0x03F8, 1, -1},    {0x03FB, 0x03FB, 1, -1},   {0x0430, 0x044F, 1, -32},
    {0x0450, 0x045F, 1, -80},   {0x0461, 0x0481, 2, -1},   {0x048B, 0x04BF, 2, -1},
    {0x04C2, 0x04CE, 2, -1},    {0x04CF, 0x04CF, 1, -15},  {0x04D1, 0x0513, 2, -1},
    {0x0561, 0x0586, 1, -48},   {0x1D7D, 0x1D7D, 1, 3814}, {0x1E01, 0x1E95, 2, -1},
    {0x1EA1, 0x1EF9, 2, -1},    {0x1F00, 0x1F07, 1, 8},    {0x1F10, 0x1F15, 1, 8},
    {0x1F20, 0x1F27, 1, 8},     {0x1F30, 0x1F37, 1, 8},    {0x1F40, 0x1F45, 1, 8},
    {0x1F51, 0x1F57, 2, 8},     {0x1F60, 0x1F67, 1, 8},    {0x1F70, 0x1F71, 1, 74},
    {0x1F72, 0x1F75, 1, 86},    {0x1F76, 0x1F77, 1, 100},  {0x1F78, 0x1F79, 1, 128},
    {0x1F7A, 0x1F7B, 1, 112},   {0x1F7C, 0x1F7D, 1, 126},  {0x1F80, 0x1F87, 1, 8},
    {0x1F90, 0x1F97, 1, 8},     {0x1FA0, 0x1FA7, 1, 8},    {0x1FB0, 0x1FB1, 1, 8},
    {0x1FB3, 0x1FB3, 1, 9},     {0x1FCC, 0x1FCC, 1, -9},   {0x1FD0, 0x1FD1, 1, 8},
    {0x1FE0, 0x1FE1, 1, 8},     {0x1FE5, 0x1FE5, 1, 7},    {0x1FFC, 0x1FFC, 1, -9},
    {0x214E, 0x214E, 1, -28},   {0x2170, 0x217F, 1, -16},  {0x2184, 0x2184, 1, -1},
    {0x24D0, 0x24E9, 1, -26},   {0x2C30, 0x2C5E, 1, -48},  {0x2C61, 0x2C61, 1, -1},
    {0x2C68, 0x2C6C, 2, -1},    {0x2C76, 0x2C76, 1, -1},   {0x2C81, 0x2CE3, 2, -1},
    {0x2D00, 0x2D25, 1, -7264}, {0xFF41, 0xFF5A, 1, -32},
};

// Stretches of code units that map to themselves and that the compressed
// table stores as FFFFh and their length. Everything else is stored one
// entry per code unit, up to and including FFFFh itself.
struct IdentityStretch {
  uint32_t first;
  uint32_t length;
};

// Each stretch begins right after one run and ends right before another: 0587h follows the run
// ending at 0586h, and 0587h + 17F6h is 1D7Dh, where the next run starts.
constexpr IdentityStretch kStretches[] = {
    {0x0587, 0x17F6},
    {0x2185, 0x034B},
    {0x24EA, 0x0746},
    {0x2D26, 0xD21B},
};

constexpr uint16_t kStretchMark = 0xFFFF;

// The upper-case form of c, looked up from run *from on. Runs before it end
// below c, so they cannot hold it; a caller asking in increasing order moves
// *from past the runs it has left behind and looks at a few runs each time.
uint16_t UpCaseFrom(std::size_t* from, uint32_t c) {
  constexpr std::size_t kRunCount = sizeof(kRuns) / sizeof(kRuns[0]);
  while (*from < kRunCount && kRuns[*from].last < c) ++*from;
  // The scan has its own index, so *from stays at the first run that does not end below c, ready
  // for the next unit.
  for (std::size_t i = *from; i < kRunCount; ++i) {
    const UpCaseRun& r = kRuns[i];
    if (c < r.first) break;  // the runs are in increasing order
    // Units that a step skips keep their value: 0102h lies within 0101h to 012Fh, but 1 % 2 is not
    // 0.
    if (c <= r.last && (c - r.first) % r.step == 0) return static_cast<uint16_t>(c + r.delta);
  }
  return static_cast<uint16_t>(c);
}

}  // namespace

uint16_t UpCase(uint16_t c) {
  std::size_t from = 0;
  return UpCaseFrom(&from, c);
}

// The four stretches cover 62,626 of the 65,536 units, leaving 2,910 stored singly; with two words
// for each stretch that makes 2,918 words, or 5,836 bytes.
std::vector<uint8_t> CompressedUpCaseTable() {
  std::vector<uint8_t> out;
  out.reserve(kUpCaseTableBytes);
  // Appends the low byte first; v must fit in 16 bits, as every mapped unit and stretch length
  // here does.
  auto put = [&out](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  std::size_t next = 0;
  std::size_t run = 0;
  // The counter is 32 bits wide because a 16-bit one would wrap from FFFFh to 0 and the loop would
  // not end.
  for (uint32_t c = 0; c <= 0xFFFF;) {
    if (next < sizeof(kStretches) / sizeof(kStretches[0]) && c == kStretches[next].first) {
      put(kStretchMark);
      put(kStretches[next].length);
      c += kStretches[next].length;
      ++next;
      continue;
    }
    put(UpCaseFrom(&run, c));
    ++c;
  }
  return out;
}

}  // namespace zt::exfat
