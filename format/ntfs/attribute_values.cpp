/*
 * Serialises typed fields into little-endian attribute values. Each builder starts from a zeroed
 * vector, so fields it does not set read as 0.
 */
#include "format/ntfs/attribute_values.h"

#include <stdexcept>

#include "base/byte_order.h"
#include "base/layout/ntfs_layout.h"

namespace zt::ntfs {

Bytes StandardInformationValue(const StandardInformationFields& f) {
  Bytes v(f.longForm ? si::kLongSize : si::kShortSize, 0);
  for (uint32_t off :
       {si::kCreationTime, si::kModificationTime, si::kMftChangeTime, si::kAccessTime})
    StoreLE64(&v[off], f.time);
  StoreLE32(&v[si::kFileAttributes], f.fileAttributes);
  // The short form ends before this field, so securityId is ignored there.
  if (f.longForm) StoreLE32(&v[si::kSecurityId], f.securityId);
  return v;
}

Bytes FileNameValue(const FileNameFields& f) {
  // The length is stored in one byte; 256 would be cut to 0.
  if (f.name.empty() || f.name.size() > 255) throw std::length_error("bad file name");
  Bytes v(fn::kName + 2 * f.name.size(), 0);
  StoreLE64(&v[fn::kParent], f.parent);
  for (uint32_t off :
       {fn::kCreationTime, fn::kModificationTime, fn::kMftChangeTime, fn::kAccessTime})
    StoreLE64(&v[off], f.time);
  StoreLE64(&v[fn::kAllocatedSize], f.allocatedSize);
  StoreLE64(&v[fn::kRealSize], f.realSize);
  StoreLE32(&v[fn::kFileAttributes], f.fileAttributes);
  v[fn::kNameLength] = static_cast<uint8_t>(f.name.size());
  // Marks the one name as both the Win32 and the DOS name, so no separate short name is needed;
  // that suits names that fit the 8.3 form.
  v[fn::kNamespace] = fn::kNamespaceWin32AndDos;
  for (size_t i = 0; i < f.name.size(); ++i) StoreLE16(&v[fn::kName + 2 * i], f.name[i]);
  return v;
}

Bytes VolumeInformationValue(uint8_t major, uint8_t minor) {
  Bytes v(vi::kSize, 0);
  v[vi::kMajorVersion] = major;
  v[vi::kMinorVersion] = minor;
  return v;
}

}  // namespace zt::ntfs
