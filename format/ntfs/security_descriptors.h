// The security descriptors of a fresh volume, built from named SIDs and
// access-allowed entries: descriptor 256 (system files), 257 ($Volume,
// $Secure, $Extend and the reserved records) and the root directory's. Also
// the $Secure pieces that refer to 256 and 257: the $SDS stream, the keys
// and data of the $SDH and $SII indexes, and the descriptor hash.
// Every descriptor is self-relative: header, DACL, owner, group.
#pragma once

#include <cstdint>
#include <vector>

#include "format/ntfs/attribute_builder.h"

namespace zt::ntfs {

struct Sid {
  uint8_t authority = 5;  // the NT authority
  std::vector<uint32_t> subAuthorities;
};

inline const Sid kSidLocalSystem{5, {18}};          // S-1-5-18
inline const Sid kSidAuthenticatedUsers{5, {11}};   // S-1-5-11
inline const Sid kSidAdministrators{5, {32, 544}};  // S-1-5-32-544
inline const Sid kSidUsers{5, {32, 545}};           // S-1-5-32-545

Bytes SidBytes(const Sid& sid);

inline constexpr uint8_t kAceFlagsInheritOnly = 0x0B;  // object + container inherit, inherit only

struct AccessAllowedAce {
  Sid sid;
  uint32_t mask = 0;
  uint8_t flags = 0;
};

struct SecurityDescriptorFields {
  Sid owner;
  Sid group;
  std::vector<AccessAllowedAce> dacl;
};
Bytes SecurityDescriptor(const SecurityDescriptorFields& f);

inline constexpr uint32_t kSecurityIdSystemFiles = 256;
inline constexpr uint32_t kSecurityIdVolume = 257;

Bytes SystemFilesDescriptor();  // 256
Bytes VolumeDescriptor();       // 257
Bytes RootDirectoryDescriptor();

// Rotate left by 3 and add each 32-bit little-endian word.
uint32_t SecurityDescriptorHash(const Bytes& descriptor);

// One descriptor as $Secure indexes it: id, hash, place in $SDS.
struct SecurityEntry {
  uint32_t id;
  uint32_t hash;
  uint64_t sdsOffset;
  uint32_t length;  // $SDS header plus descriptor
};
// Entries for 256 and 257, in id order.
std::vector<SecurityEntry> SecurityEntries();

// The whole $SDS stream (kSdsSize bytes).
Bytes SdsStream();

// $SDH/$SII index entry data: hash, id, offset, length.
Bytes SecurityIndexData(const SecurityEntry& e);

}  // namespace zt::ntfs
