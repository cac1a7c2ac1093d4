// Reading and writing INI files ("private profiles"): sections in square
// brackets, "key=value" lines under them, ';' comments.
//
// Section and key names compare without regard to case; values are returned
// with surrounding blanks removed. A write keeps every other line of the file
// byte for byte (comments, blank lines, the file's own line ending) and
// replaces the file atomically, so a failed write never leaves half a file.
// A missing file reads as empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zt {

// The value of key in section, or defaultValue when the file, the section or
// the key is missing (the first matching line wins).
std::string GetPrivateProfileString(const std::string& path, const std::string& section,
                                    const std::string& key, const std::string& defaultValue);

// The key names of section in file order; empty when the section is missing.
std::vector<std::string> GetPrivateProfileKeys(const std::string& path, const std::string& section);

// How far a write waits: kToMedium until the new file is on the medium
// (fsync before the rename); kAtomicOnly only until every reader sees
// either the old or the new file whole, for values whose loss in a crash
// does no harm and whose writer should not wait for the disk.
enum class ProfileFlush { kToMedium, kAtomicOnly };

// Sets key in section to value: replaces the first line of that key, or adds
// one at the end of the section, or adds the section at the end of the file
// (creating the file). Returns 0 or the errno of the failed step.
int32_t WritePrivateProfileString(const std::string& path, const std::string& section,
                                  const std::string& key, const std::string& value,
                                  ProfileFlush flush = ProfileFlush::kToMedium);

// Removes every line of key in section. 0 (also when nothing matched) or errno.
int32_t DeletePrivateProfileKey(const std::string& path, const std::string& section,
                                const std::string& key);

}  // namespace zt
