/*
 * Turns attribute text into numbers, colours and flags. ParseRect and ParseSize share ParseInts,
 * and the C conversion functions work on a std::string copy because a string_view need not end in
 * a null character.
 */
#include "ui/toolkit/gfx/attribute_parse.h"

#include <cctype>
#include <cstdlib>

namespace zt {

namespace {

// Reads up to `n` comma-separated integers; absent ones stay 0.
void ParseInts(std::string_view value, int* out, int n) {
  std::string s(value);
  const char* p = s.c_str();
  for (int k = 0; k < n; ++k) {
    out[k] = 0;
    while (*p == ' ') ++p;
    // Goes on looping rather than returning, so the remaining slots are zeroed too: "5,6" read as
    // a rectangle gives 5, 6, 0, 0.
    if (*p == '\0') continue;
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);
    if (end == p) return;
    out[k] = static_cast<int>(v);
    p = end;
    while (*p == ' ') ++p;
    // The comma is optional, so "4 8" reads like "4,8".
    if (*p == ',') ++p;
  }
}

}  // namespace

RECT ParseRect(std::string_view value) {
  int v[4];
  ParseInts(value, v, 4);
  return RECT{v[0], v[1], v[2], v[3]};
}

SIZE ParseSize(std::string_view value) {
  int v[2];
  ParseInts(value, v, 2);
  return SIZE{v[0], v[1]};
}

DWORD ParseColor(std::string_view value) {
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  int base = 10;
  if (!value.empty() && value.front() == '#') {
    value.remove_prefix(1);
    base = 16;
  } else if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
    value.remove_prefix(2);
    base = 16;
  }
  std::string s(value);
  char* end = nullptr;
  unsigned long v = std::strtoul(s.c_str(), &end, base);
  size_t digits = static_cast<size_t>(end - s.c_str());
  // Six hex digits or fewer carry no alpha, so the colour is made opaque: "#112233" becomes
  // 0xFF112233, while "#80112233" keeps its 0x80. Decimal values stay as given.
  if (base == 16 && digits <= 6) v |= 0xFF000000ul;
  return static_cast<DWORD>(v);
}

bool ParseBool(std::string_view value) { return EqualsNoCase(value, "true") || value == "1"; }

int ParseInt(std::string_view value) {
  std::string s(value);
  return std::atoi(s.c_str());
}

std::string ToLower(std::string_view s) {
  std::string out(s);
  // The cast matters because std::tolower is undefined for negative char values, which UTF-8 bytes
  // can be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace zt
