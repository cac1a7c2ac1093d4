/*
 * Turns a narrow label into UTF-16 in two stages: the bytes become code points, then each code
 * point becomes one or two code units. UTF-8 and Latin-1 input meet in the same list of code
 * points, so both are decomposed alike. Only U+00C0 to U+00FF are decomposed; accented letters
 * beyond that range stay as they are.
 */
#include "format/ntfs/volume_label.h"

#include <cstring>
#include <vector>

#include "base/utf8_decode.h"

namespace zt::ntfs {
namespace {

constexpr char16_t kGrave = 0x0300, kAcute = 0x0301, kCircumflex = 0x0302, kTilde = 0x0303,
                   kDiaeresis = 0x0308, kRingAbove = 0x030A, kCedilla = 0x0327;

// Decompositions of the precomposed letters U+00C0 to U+00FF; a zero mark
// means the character has none.
struct Decomposition {
  // Holds the character itself when mark is zero, so it can be appended in either case.
  char16_t base;
  char16_t mark;
};
constexpr Decomposition kLatin1[64] = {
    {u'A', kGrave},      {u'A', kAcute},     {u'A', kCircumflex}, {u'A', kTilde},
    {u'A', kDiaeresis},  {u'A', kRingAbove}, {0x00C6, 0},         {u'C', kCedilla},
    {u'E', kGrave},      {u'E', kAcute},     {u'E', kCircumflex}, {u'E', kDiaeresis},
    {u'I', kGrave},      {u'I', kAcute},     {u'I', kCircumflex}, {u'I', kDiaeresis},
    {0x00D0, 0},         {u'N', kTilde},     {u'O', kGrave},      {u'O', kAcute},
    {u'O', kCircumflex}, {u'O', kTilde},     {u'O', kDiaeresis},  {0x00D7, 0},
    {0x00D8, 0},         {u'U', kGrave},     {u'U', kAcute},      {u'U', kCircumflex},
    {u'U', kDiaeresis},  {u'Y', kAcute},     {0x00DE, 0},         {0x00DF, 0},
    {u'a', kGrave},      {u'a', kAcute},     {u'a', kCircumflex}, {u'a', kTilde},
    {u'a', kDiaeresis},  {u'a', kRingAbove}, {0x00E6, 0},         {u'c', kCedilla},
    {u'e', kGrave},      {u'e', kAcute},     {u'e', kCircumflex}, {u'e', kDiaeresis},
    {u'i', kGrave},      {u'i', kAcute},     {u'i', kCircumflex}, {u'i', kDiaeresis},
    {0x00F0, 0},         {u'n', kTilde},     {u'o', kGrave},      {u'o', kAcute},
    {u'o', kCircumflex}, {u'o', kTilde},     {u'o', kDiaeresis},  {0x00F7, 0},
    {0x00F8, 0},         {u'u', kGrave},     {u'u', kAcute},      {u'u', kCircumflex},
    {u'u', kDiaeresis},  {u'y', kAcute},     {0x00FE, 0},         {u'y', kDiaeresis},
};

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp >= 0xC0 && cp <= 0xFF) {
    // U+00E9 gives index 41, which yields 'e' and the acute mark.
    const Decomposition& d = kLatin1[cp - 0xC0];
    out.push_back(d.base);
    if (d.mark != 0) out.push_back(d.mark);
  } else if (cp >= 0x10000) {
    // Builds a surrogate pair: U+1F600 leaves 0xF600, whose upper bits give 0xD83D and lower ten
    // bits 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

}  // namespace

std::u16string VolumeLabelToUtf16(const char* label) {
  std::u16string out;
  if (label == nullptr) return out;
  const auto* s = reinterpret_cast<const unsigned char*>(label);
  const size_t n = std::strlen(label);
  bool utf8 = false;
  std::vector<char32_t> cps = DecodeUtf8(s, n, &utf8, Utf8CutEnd::kDrop);
  // The unsigned bytes widen without sign extension, so 0xE9 becomes U+00E9.
  if (!utf8) cps.assign(s, s + n);
  // The first piece that does not fit ends the label: after 126 units a decomposed letter stops
  // the loop, even if a plain one follows.
  for (char32_t cp : cps) {
    std::u16string piece;
    AppendUtf16(piece, cp);
    // Never cut a character (or its mark) in half.
    if (out.size() + piece.size() > kMaxLabelUnits) break;
    out += piece;
  }
  return out;
}

}  // namespace zt::ntfs
