/*
 * Builds the content of $AttrDef from a constant table. AttrDefFile starts with a zeroed buffer of
 * the full file size and writes the rows one after another, so whatever follows the last row stays
 * zero and ends the list.
 */
#include "format/ntfs/attr_def_table.h"

#include <string_view>

#include "base/byte_order.h"
#include "base/layout/ntfs_layout.h"

namespace zt::ntfs {
namespace {

// Row layout.
constexpr uint32_t kRowSize = 160;
constexpr uint32_t kNameChars = 64;
constexpr uint32_t kType = 0x80;
constexpr uint32_t kDisplayRule = 0x84;
constexpr uint32_t kCollation = 0x88;
constexpr uint32_t kFlags = 0x8C;
constexpr uint32_t kMinimumSize = 0x90;
constexpr uint32_t kMaximumSize = 0x98;
// Ties the offsets together: 64 name characters of 2 bytes end at 0x80, where the type begins, and
// the 8-byte maximum at 0x98 ends at 160, the row size.
static_assert(kMaximumSize + 8 == kRowSize && kNameChars * 2 == kType);

// Flag bits.
constexpr uint32_t kIndexable = 0x02;
constexpr uint32_t kMustBeResident = 0x40;
constexpr uint32_t kMayBeNonResident = 0x80;
constexpr int64_t kNoLimit = -1;

struct AttrDefRow {
  std::u16string_view name;
  uint32_t type;
  uint32_t flags;
  int64_t minimum;
  int64_t maximum;
};

// Sizes are in bytes. The 48 and 72 of $STANDARD_INFORMATION are the short and long forms that
// StandardInformationValue builds.
constexpr AttrDefRow kRows[] = {
    {u"$STANDARD_INFORMATION", kStandardInformation, kMustBeResident, 48, 72},
    {u"$ATTRIBUTE_LIST", kAttributeList, kMayBeNonResident, 0, kNoLimit},
    {u"$FILE_NAME", kFileName, kMustBeResident | kIndexable, 68, 578},
    {u"$OBJECT_ID", kObjectId, kMustBeResident, 0, 256},
    {u"$SECURITY_DESCRIPTOR", kSecurityDescriptor, kMayBeNonResident, 0, kNoLimit},
    {u"$VOLUME_NAME", kVolumeName, kMustBeResident, 2, 256},
    {u"$VOLUME_INFORMATION", kVolumeInformation, kMustBeResident, 12, 12},
    {u"$DATA", kData, 0, 0, kNoLimit},
    {u"$INDEX_ROOT", kIndexRoot, kMustBeResident, 0, kNoLimit},
    {u"$INDEX_ALLOCATION", kIndexAllocation, kMayBeNonResident, 0, kNoLimit},
    {u"$BITMAP", kBitmap, kMayBeNonResident, 0, kNoLimit},
    {u"$REPARSE_POINT", kReparsePoint, kMayBeNonResident, 0, 16384},
    {u"$EA_INFORMATION", kEaInformation, kMustBeResident, 8, 8},
    {u"$EA", kEa, 0, 0, 65536},
    {u"$LOGGED_UTILITY_STREAM", kLoggedUtilityStream, kMayBeNonResident, 0, 65536},
};
// The 15 rows take 2400 bytes. AttrDefFile writes without a bounds check, so this is what stops an
// added row from running past the buffer.
static_assert(std::size(kRows) * kRowSize < kAttrDefSize);

}  // namespace

Bytes AttrDefFile() {
  Bytes out(kAttrDefSize, 0);
  uint8_t* row = out.data();
  for (const AttrDefRow& r : kRows) {
    // The zeroed buffer pads the name. The longest, $LOGGED_UTILITY_STREAM, has 22 characters and
    // fills 44 of 128 bytes; one over 64 would run into the type field.
    for (size_t i = 0; i < r.name.size(); ++i) StoreLE16(row + 2 * i, r.name[i]);
    StoreLE32(row + kType, r.type);
    StoreLE32(row + kDisplayRule, 0);
    StoreLE32(row + kCollation, 0);
    StoreLE32(row + kFlags, r.flags);
    StoreLE64(row + kMinimumSize, static_cast<uint64_t>(r.minimum));
    // kNoLimit, -1, is stored as eight 0xFF bytes.
    StoreLE64(row + kMaximumSize, static_cast<uint64_t>(r.maximum));
    row += kRowSize;
  }
  return out;
}

}  // namespace zt::ntfs
