/*
 * Serializes SIDs, access entries and whole security descriptors into their on-disk bytes, and
 * derives from two of those descriptors the stream and index data of $Secure. Descriptors are
 * built from the inside out: SidBytes feeds the access entries, these fill the ACL, and the header
 * then gets the offsets of the finished parts. SecurityEntries is the one place that computes
 * hash, offset and length; the stream uses its result directly, and the index data is made from
 * the same entries, so both refer to the same bytes.
 */
#include "format/ntfs/security_descriptors.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "base/byte_order.h"
#include "base/layout/ntfs_layout.h"

namespace zt::ntfs {
namespace {

constexpr uint8_t kSidRevision = 1;
constexpr uint8_t kDescriptorRevision = 1;
// 0x8000 marks the self-relative form, 0x0004 a DACL that is present.
constexpr uint16_t kControlSelfRelativeDaclPresent = 0x8004;
constexpr uint8_t kAclRevision = 2;
constexpr uint8_t kAceTypeAccessAllowed = 0;
// Self-relative descriptor header.
constexpr uint32_t kSdRevision = 0x00;  // 8-bit
constexpr uint32_t kSdControl = 0x02;   // 16-bit
constexpr uint32_t kSdOwner = 0x04;     // 32-bit offsets from the header
constexpr uint32_t kSdGroup = 0x08;
constexpr uint32_t kSdSacl = 0x0C;
constexpr uint32_t kSdDacl = 0x10;
constexpr uint32_t kDescriptorHeaderSize = 20;
static_assert(kSdDacl + 4 == kDescriptorHeaderSize);
// ACL header: revision, pad, size (16-bit), entry count (16-bit), pad.
constexpr uint32_t kAclRevisionAt = 0x00;
constexpr uint32_t kAclSize = 0x02;
constexpr uint32_t kAclCount = 0x04;
constexpr uint32_t kAclHeaderSize = 8;
// Access entry: type, flags, size (16-bit), mask (32-bit), SID.
constexpr uint32_t kAceType = 0x00;
constexpr uint32_t kAceFlags = 0x01;
constexpr uint32_t kAceSize = 0x02;
constexpr uint32_t kAceMask = 0x04;
constexpr uint32_t kAceHeaderSize = 8;
// SID: revision, sub-authority count, 48-bit big-endian authority, then
// 32-bit little-endian sub-authorities.
constexpr uint32_t kSidCount = 0x01;
constexpr uint32_t kSidAuthorityLowByte = 0x07;
constexpr uint32_t kSidSubAuthorities = 0x08;
// $SDS entry header and $SDH/$SII data: hash, id, offset (64-bit), length.
constexpr uint32_t kSecHash = 0x00;
constexpr uint32_t kSecId = 0x04;
constexpr uint32_t kSecOffset = 0x08;
constexpr uint32_t kSecLength = 0x10;
constexpr uint32_t kSdsHeaderSize = 20;
static_assert(kSecLength + 4 == kSdsHeaderSize);
// The stream keeps each entry twice, the second copy 256 KiB further on.
constexpr uint64_t kSdsMirrorOffset = 0x40000;

// b must not be out itself, because the resize would change b before it is copied.
void Append(Bytes& out, const Bytes& b) {
  const size_t at = out.size();
  out.resize(at + b.size());
  std::copy(b.begin(), b.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

// The authority fills only the lowest of its six big-endian bytes. The administrators' SID has two
// sub-authorities and takes 8 + 4 * 2 = 16 bytes: 01 02, then 00 00 00 00 00 05, then 32 and 544
// as little-endian words.
Bytes SidBytes(const Sid& sid) {
  Bytes b(kSidSubAuthorities + 4 * sid.subAuthorities.size(), 0);
  b[0] = kSidRevision;
  b[kSidCount] = static_cast<uint8_t>(sid.subAuthorities.size());
  b[kSidAuthorityLowByte] = sid.authority;
  for (size_t i = 0; i < sid.subAuthorities.size(); ++i)
    StoreLE32(&b[kSidSubAuthorities + 4 * i], sid.subAuthorities[i]);
  return b;
}

// For the system files' descriptor the ACL takes 8 + 20 + 24 = 52 bytes, so the owner lies at 20 +
// 52 = 72, the group at 72 + 16 = 88, and the whole is 104 bytes long.
Bytes SecurityDescriptor(const SecurityDescriptorFields& f) {
  Bytes acl(kAclHeaderSize, 0);
  for (const AccessAllowedAce& ace : f.dacl) {
    const Bytes sid = SidBytes(ace.sid);
    Bytes a(kAceHeaderSize, 0);
    a[kAceType] = kAceTypeAccessAllowed;
    a[kAceFlags] = ace.flags;
    // The size counts the entry's header and its SID, as a reader steps from entry to entry by it:
    // 8 + 16 = 24 for the administrators.
    StoreLE16(&a[kAceSize], static_cast<uint16_t>(kAceHeaderSize + sid.size()));
    StoreLE32(&a[kAceMask], ace.mask);
    Append(a, sid);
    Append(acl, a);
  }
  acl[kAclRevisionAt] = kAclRevision;
  // Stored after the loop, since the size of the ACL is known only once its entries are in. The
  // field has 16 bits, which bounds the list.
  StoreLE16(&acl[kAclSize], static_cast<uint16_t>(acl.size()));
  StoreLE16(&acl[kAclCount], static_cast<uint16_t>(f.dacl.size()));

  const Bytes owner = SidBytes(f.owner);
  const Bytes group = SidBytes(f.group);
  Bytes d(kDescriptorHeaderSize, 0);
  d[kSdRevision] = kDescriptorRevision;
  StoreLE16(&d[kSdControl], kControlSelfRelativeDaclPresent);
  const uint32_t daclOffset = kDescriptorHeaderSize;
  const uint32_t ownerOffset = daclOffset + static_cast<uint32_t>(acl.size());
  const uint32_t groupOffset = ownerOffset + static_cast<uint32_t>(owner.size());
  StoreLE32(&d[kSdOwner], ownerOffset);
  StoreLE32(&d[kSdGroup], groupOffset);
  StoreLE32(&d[kSdSacl], 0);  // no SACL
  StoreLE32(&d[kSdDacl], daclOffset);
  // The order of these three calls has to match the offsets computed above.
  Append(d, acl);
  Append(d, owner);
  Append(d, group);
  return d;
}

Bytes SystemFilesDescriptor() {
  return SecurityDescriptor({kSidAdministrators,
                             kSidAdministrators,
                             {{kSidLocalSystem, 0x120089}, {kSidAdministrators, 0x120089}}});
}

Bytes VolumeDescriptor() {
  return SecurityDescriptor({kSidAdministrators,
                             kSidAdministrators,
                             {{kSidLocalSystem, 0x12019F}, {kSidAdministrators, 0x12019F}}});
}

// Each SID has two entries: one without flags that applies to the root itself, and an inherit-only
// one that affects just what is created below it.
Bytes RootDirectoryDescriptor() {
  return SecurityDescriptor({kSidLocalSystem,
                             kSidAdministrators,
                             {{kSidAdministrators, 0x1F01FF},
                              {kSidAdministrators, 0x10000000, kAceFlagsInheritOnly},
                              {kSidLocalSystem, 0x1F01FF},
                              {kSidLocalSystem, 0x10000000, kAceFlagsInheritOnly},
                              {kSidAuthenticatedUsers, 0x1301BF},
                              {kSidAuthenticatedUsers, 0xE0010000, kAceFlagsInheritOnly},
                              {kSidUsers, 0x1200A9},
                              {kSidUsers, 0xA0000000, kAceFlagsInheritOnly}}});
}

// The sum wraps at 32 bits. The words 1 and 2 give 1, then 8 + 2 = 10. Bytes after the last whole
// word are left out, but descriptors built here are multiples of 4 long because all their parts
// are.
uint32_t SecurityDescriptorHash(const Bytes& descriptor) {
  uint32_t hash = 0;
  for (size_t i = 0; i + 4 <= descriptor.size(); i += 4)
    hash = ((hash << 3) | (hash >> 29)) + LoadLE32(&descriptor[i]);
  return hash;
}

std::vector<SecurityEntry> SecurityEntries() {
  std::vector<SecurityEntry> out;
  uint64_t offset = 0;
  for (auto [id, sd] : {std::pair{kSecurityIdSystemFiles, SystemFilesDescriptor()},
                        std::pair{kSecurityIdVolume, VolumeDescriptor()}}) {
    const uint32_t length = kSdsHeaderSize + static_cast<uint32_t>(sd.size());
    out.push_back({id, SecurityDescriptorHash(sd), offset, length});
    // Entries start on 16-byte boundaries. The first is 20 + 104 = 124 bytes long, so the second
    // starts at 128, not at 124. The length itself stays unpadded.
    offset = RoundUp(offset + length, 16);
  }
  return out;
}

Bytes SdsStream() {
  Bytes s(kSdsSize, 0);
  // Paired with the entries by index, so both lists have to keep the same order.
  const Bytes descriptors[] = {SystemFilesDescriptor(), VolumeDescriptor()};
  const std::vector<SecurityEntry> entries = SecurityEntries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const SecurityEntry& e = entries[i];
    for (uint64_t base : {uint64_t{0}, kSdsMirrorOffset}) {
      // The second entry's mirror copy ends at 0x40000 + 128 + 124, so kSdsSize has to reach at
      // least that far.
      uint8_t* p = &s[base + e.sdsOffset];
      StoreLE32(p + kSecHash, e.hash);
      StoreLE32(p + kSecId, e.id);
      // Both copies store the offset of the first one; base is deliberately not added, which keeps
      // the two byte for byte equal.
      StoreLE64(p + kSecOffset, e.sdsOffset);
      StoreLE32(p + kSecLength, e.length);
      std::memcpy(p + kSdsHeaderSize, descriptors[i].data(), descriptors[i].size());
    }
  }
  return s;
}

// These 20 bytes equal the header that SdsStream puts before the same descriptor. The fields have
// to change together in both places.
Bytes SecurityIndexData(const SecurityEntry& e) {
  Bytes d(kSdsHeaderSize, 0);
  StoreLE32(&d[kSecHash], e.hash);
  StoreLE32(&d[kSecId], e.id);
  StoreLE64(&d[kSecOffset], e.sdsOffset);
  StoreLE32(&d[kSecLength], e.length);
  return d;
}

}  // namespace zt::ntfs
