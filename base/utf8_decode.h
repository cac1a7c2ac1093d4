// Strict UTF-8 decoding for text that goes onto a disk (volume labels).
#pragma once

#include <cstddef>
#include <vector>

namespace zt {

// What to do with a last character whose bytes stop short.
enum class Utf8CutEnd {
  kRefuse,  // the text is not UTF-8
  kDrop,    // the text arrived cut to a fixed number of bytes: keep the rest
};

// The code points of s[0, n) when it is valid UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF); *ok tells whether it was, and the
// result is empty when it was not.
std::vector<char32_t> DecodeUtf8(const unsigned char* s, size_t n, bool* ok,
                                 Utf8CutEnd cutEnd = Utf8CutEnd::kRefuse);

}  // namespace zt
