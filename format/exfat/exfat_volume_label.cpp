/*
 * Checks whether a label may name a volume and converts it to UTF-16, with the check made on the
 * converted units so that the length limit counts units and not UTF-8 bytes.
 */
#include "format/exfat/exfat_volume_label.h"

#include <cstring>
#include <vector>

#include "base/layout/exfat_layout.h"
#include "base/utf8_decode.h"

namespace zt::exfat {
namespace {

constexpr char16_t kForbidden[] = u"\"*/:<>?\\|";

std::u16string ToUtf16(const char* label) {
  const auto* s = reinterpret_cast<const unsigned char*>(label);
  const size_t n = std::strlen(label);
  bool utf8 = false;
  std::vector<char32_t> cps = DecodeUtf8(s, n, &utf8);
  if (!utf8) cps.assign(s, s + n);
  std::u16string out;
  for (char32_t cp : cps) {
    if (cp >= 0x10000) {
      // Splits the character into a surrogate pair, which counts as two units towards the limit:
      // U+1F600 leaves F600h here and becomes D83Dh, DE00h.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

}  // namespace

std::string VolumeLabelProblem(const char* label) {
  if (label == nullptr) return "";
  const std::u16string units = ToUtf16(label);
  for (char16_t u : units) {
    if (u < 0x20) return "cannot hold control characters";
    for (const char16_t* f = kForbidden; *f != 0; ++f) {
      if (u == *f) {
        std::string problem = "cannot hold '";
        // Every forbidden unit is ASCII, so narrowing it to char keeps its value.
        problem += static_cast<char>(u);
        problem += "'";
        return problem;
      }
    }
  }
  if (units.size() > entry::kMaxLabelUnits) {
    std::string problem = "holds at most 11 characters (UTF-16 units); this one has ";
    problem += std::to_string(units.size());
    return problem;
  }
  return "";
}

bool VolumeLabelToUtf16(const char* label, std::u16string* out) {
  // A null label passes the check and gives an empty string.
  if (!VolumeLabelProblem(label).empty()) return false;
  *out = label != nullptr ? ToUtf16(label) : std::u16string();
  return true;
}

}  // namespace zt::exfat
