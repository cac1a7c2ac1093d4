#include "format/ntfs/security_descriptors.h"

#include <cstring>

#include "base/byte_order.h"
#include "format/ntfs/ntfs_layout.h"

namespace zt::ntfs {
namespace {

constexpr uint8_t kSidRevision = 1;
constexpr uint8_t kDescriptorRevision = 1;
constexpr uint16_t kControlSelfRelativeDaclPresent = 0x8004;
constexpr uint8_t kAclRevision = 2;
constexpr uint8_t kAceTypeAccessAllowed = 0;
constexpr uint32_t kDescriptorHeaderSize = 20;
constexpr uint32_t kAclHeaderSize = 8;
constexpr uint32_t kAceHeaderSize = 8;  // type, flags, size, mask
// $SDS entry header: hash, id, offset (64-bit), length.
constexpr uint32_t kSdsHeaderSize = 20;
// The stream keeps each entry twice, the second copy 256 KiB further on.
constexpr uint64_t kSdsMirrorOffset = 0x40000;

void Append(Bytes& out, const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); }

}  // namespace

Bytes SidBytes(const Sid& sid) {
  Bytes b(8 + 4 * sid.subAuthorities.size(), 0);
  b[0] = kSidRevision;
  b[1] = static_cast<uint8_t>(sid.subAuthorities.size());
  b[7] = sid.authority;  // the 48-bit authority is big-endian
  for (size_t i = 0; i < sid.subAuthorities.size(); ++i)
    StoreLE32(&b[8 + 4 * i], sid.subAuthorities[i]);
  return b;
}

Bytes SecurityDescriptor(const SecurityDescriptorFields& f) {
  Bytes acl(kAclHeaderSize, 0);
  for (const AccessAllowedAce& ace : f.dacl) {
    const Bytes sid = SidBytes(ace.sid);
    Bytes a(kAceHeaderSize, 0);
    a[0] = kAceTypeAccessAllowed;
    a[1] = ace.flags;
    StoreLE16(&a[2], static_cast<uint16_t>(kAceHeaderSize + sid.size()));
    StoreLE32(&a[4], ace.mask);
    Append(a, sid);
    Append(acl, a);
  }
  acl[0] = kAclRevision;
  StoreLE16(&acl[2], static_cast<uint16_t>(acl.size()));
  StoreLE16(&acl[4], static_cast<uint16_t>(f.dacl.size()));

  const Bytes owner = SidBytes(f.owner);
  const Bytes group = SidBytes(f.group);
  Bytes d(kDescriptorHeaderSize, 0);
  d[0] = kDescriptorRevision;
  StoreLE16(&d[2], kControlSelfRelativeDaclPresent);
  const uint32_t daclOffset = kDescriptorHeaderSize;
  const uint32_t ownerOffset = daclOffset + static_cast<uint32_t>(acl.size());
  const uint32_t groupOffset = ownerOffset + static_cast<uint32_t>(owner.size());
  StoreLE32(&d[4], ownerOffset);
  StoreLE32(&d[8], groupOffset);
  StoreLE32(&d[12], 0);  // no SACL
  StoreLE32(&d[16], daclOffset);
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
    offset = RoundUp(offset + length, 16);
  }
  return out;
}

Bytes SdsStream() {
  Bytes s(kSdsSize, 0);
  const Bytes descriptors[] = {SystemFilesDescriptor(), VolumeDescriptor()};
  const std::vector<SecurityEntry> entries = SecurityEntries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const SecurityEntry& e = entries[i];
    for (uint64_t base : {uint64_t{0}, kSdsMirrorOffset}) {
      uint8_t* p = &s[base + e.sdsOffset];
      StoreLE32(p, e.hash);
      StoreLE32(p + 4, e.id);
      StoreLE64(p + 8, e.sdsOffset);
      StoreLE32(p + 16, e.length);
      std::memcpy(p + kSdsHeaderSize, descriptors[i].data(), descriptors[i].size());
    }
  }
  return s;
}

Bytes SecurityIndexData(const SecurityEntry& e) {
  Bytes d(20, 0);
  StoreLE32(&d[0], e.hash);
  StoreLE32(&d[4], e.id);
  StoreLE64(&d[8], e.sdsOffset);
  StoreLE32(&d[16], e.length);
  return d;
}

}  // namespace zt::ntfs
