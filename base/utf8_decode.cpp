/*
 * Decodes UTF-8 one character at a time: the lead byte gives the length, continuation bytes add
 * six bits each, then the value is checked. *ok turns true only after the loop, so each early
 * return reports failure.
 */
#include "base/utf8_decode.h"

namespace zt {

std::vector<char32_t> DecodeUtf8(const unsigned char* s, size_t n, bool* ok, Utf8CutEnd cutEnd) {
  std::vector<char32_t> out;
  *ok = false;
  for (size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    size_t len = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      len = 1, cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07;
    } else {
      return {};
    }
    if (i + len > n) {
      if (cutEnd == Utf8CutEnd::kRefuse) return {};
      // Only continuation bytes may follow the cut character's lead byte.
      for (size_t k = i + 1; k < n; ++k)
        if ((s[k] & 0xC0) != 0x80) return {};
      // With kDrop, 41 E2 82 ends here and yields just U+0041.
      break;
    }
    for (size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return {};
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Smallest value per length, refusing overlong forms: C0 AF decodes to 0x2F, below 0x80.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    out.push_back(cp);
    i += len;
  }
  *ok = true;
  return out;
}

}  // namespace zt
