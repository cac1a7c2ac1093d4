// Walking a NUL-terminated UTF-8 string code point by code point, as text
// input arrives from the windowing system or from a test typing it. The walk
// never reads past the terminator: a sequence cut short yields what its
// bytes so far give, and a stray continuation byte is passed on by itself.
#pragma once

namespace zt {

// Calls fn(unsigned int codePoint) for every code point of `s`.
template <typename Fn>
void ForEachCodePoint(const char* s, Fn fn) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
  while (*p) {
    unsigned int cp = *p;
    int extra = 0;
    if (cp >= 0xF0) {
      cp &= 0x07;
      extra = 3;
    } else if (cp >= 0xE0) {
      cp &= 0x0F;
      extra = 2;
    } else if (cp >= 0xC0) {
      cp &= 0x1F;
      extra = 1;
    }
    ++p;
    for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p) cp = (cp << 6) | (*p & 0x3F);
    fn(cp);
  }
}

}  // namespace zt
