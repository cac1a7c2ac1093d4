#include "app/volume_label_rule.h"

#include <cstdint>
#include <cstdio>

#include "app/partition_choices.h"
#include "format/exfat/exfat_volume_label.h"

namespace zt {

namespace {

// The offset of the first byte of text that starts no whole UTF-8
// character (cut off, stray, overlong, a surrogate or beyond U+10FFFF), or
// npos when text is UTF-8 throughout.
size_t FirstNonUtf8Byte(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const size_t length = lead >= 0xC2 && lead < 0xE0   ? 2
                          : lead >= 0xE0 && lead < 0xF0 ? 3
                          : lead >= 0xF0 && lead < 0xF5 ? 4
                                                        : 0;
    if (length == 0 || i + length > text.size()) return i;
    uint32_t code = length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
    for (size_t k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return i;
      code = (code << 6) | (c & 0x3Fu);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return i;
    i += length;
  }
  return std::string::npos;
}

}  // namespace

bool CheckVolumeLabel(const std::string& fileSystem, const std::string& label, std::string* stored,
                      std::string* refused) {
  if (fileSystem == "exFAT") {
    // Stored as given, in UTF-16: the limit counts UTF-16 units, not bytes.
    if (const size_t bad = FirstNonUtf8Byte(label); bad != std::string::npos) {
      char named[64];
      std::snprintf(named, sizeof named, "byte 0x%02X (not a whole UTF-8 character)",
                    static_cast<unsigned char>(label[bad]));
      *refused = std::string("an exFAT volume label cannot hold ") + named;
      return false;
    }
    if (const std::string why = exfat::VolumeLabelProblem(label.c_str()); !why.empty()) {
      *refused = "an exFAT volume label " + why;
      return false;
    }
    *stored = label;
    return true;
  }
  const bool ntfs = fileSystem == "NTFS";
  std::string result = label;
  if (!ntfs) {
    std::string why;
    if (!FatVolumeLabel(label, &result, &why)) {
      *refused = "a FAT volume label " + why;
      return false;
    }
  }
  if (ntfs) {
    // The volume holds UTF-16: bytes that are no UTF-8 text would become
    // other characters, or be dropped.
    if (const size_t bad = FirstNonUtf8Byte(label); bad != std::string::npos) {
      char named[64];
      std::snprintf(named, sizeof named, "byte 0x%02X (not a whole UTF-8 character)",
                    static_cast<unsigned char>(label[bad]));
      *refused = std::string("an NTFS volume label cannot hold ") + named;
      return false;
    }
  }
  if (result.size() > kVolumeLabelBytes) {
    const std::string limit = std::to_string(kVolumeLabelBytes);
    *refused = ntfs ? "an NTFS volume label takes at most " + limit +
                          " bytes (a character beyond ASCII takes 2 to 4); this one has " +
                          std::to_string(result.size())
                    : "a FAT volume label holds at most " + limit + " characters; this one has " +
                          std::to_string(result.size());
    return false;
  }
  *stored = result;
  return true;
}

}  // namespace zt
