// On-disk layout of the NTFS 3.1 structures the formatter writes and the
// table and volume readers look at: the boot sector, MFT record and attribute
// headers, index headers and entries, and the fixed type codes. Every value
// is little-endian and is read and written through base/byte_order.h at the
// offsets named here; no code casts a buffer to a struct.
#pragma once

#include <cstdint>

namespace zt::ntfs {

// Update sequence protection always works in strides of 512 bytes, whatever
// the sector size of the disk.
inline constexpr uint32_t kFixupStride = 512;

// ---------------------------------------------------------------- boot sector
namespace boot {
inline constexpr uint32_t kJump = 0x00;                    // 3 bytes: EB 52 90
inline constexpr uint32_t kOemId = 0x03;                   // 8 bytes: "NTFS    "
inline constexpr uint32_t kBytesPerSector = 0x0B;          // 16-bit
inline constexpr uint32_t kSectorsPerCluster = 0x0D;       // 8-bit
inline constexpr uint32_t kReservedSectors = 0x0E;         // 16-bit, 0
inline constexpr uint32_t kMediaDescriptor = 0x15;         // 8-bit
inline constexpr uint32_t kSectorsPerTrack = 0x18;         // 16-bit
inline constexpr uint32_t kHeads = 0x1A;                   // 16-bit
inline constexpr uint32_t kHiddenSectors = 0x1C;           // 32-bit
inline constexpr uint32_t kReserved20 = 0x20;              // 32-bit, 0
inline constexpr uint32_t kReserved24 = 0x24;              // 32-bit, 0x00800080
inline constexpr uint32_t kTotalSectors = 0x28;            // 64-bit
inline constexpr uint32_t kMftLcn = 0x30;                  // 64-bit
inline constexpr uint32_t kMftMirrLcn = 0x38;              // 64-bit
inline constexpr uint32_t kClustersPerMftRecord = 0x40;    // signed 8-bit + 3 zero bytes
inline constexpr uint32_t kClustersPerIndexRecord = 0x44;  // signed 8-bit + 3 zero bytes
inline constexpr uint32_t kSerialNumber = 0x48;            // 64-bit
inline constexpr uint32_t kChecksum = 0x50;                // 32-bit
inline constexpr uint32_t kBootCode = 0x54;                // up to the signature
inline constexpr uint32_t kSignature = 0x1FE;              // 0x55 0xAA
inline constexpr uint32_t kSectorSize = 0x200;
inline constexpr uint32_t kBootCodeSize = kSignature - kBootCode;
static_assert(kBootCodeSize == 426);

inline constexpr uint32_t kOemIdSize = 8;
inline constexpr char kOemName[kOemIdSize + 1] = "NTFS    ";
// The signature read as one little-endian 16-bit value.
inline constexpr uint16_t kSignatureValue = 0xAA55;
// A sectors-per-cluster byte of 0x80 stands for 128 sectors; above it the
// signed byte would be negative.
inline constexpr uint8_t kSectorsPerCluster128 = 0x80;
inline constexpr uint8_t kMediaFixedDisk = 0xF8;
inline constexpr uint32_t kReserved24Value = 0x00800080;
// The template of $Boot: sector 0 plus further boot code sectors.
inline constexpr uint32_t kTemplateSize = 3456;
}  // namespace boot

// ----------------------------------------------------------- MFT file record
namespace rec {
inline constexpr uint32_t kSignature = 0x00;        // "FILE"
inline constexpr uint32_t kUsaOffset = 0x04;        // 16-bit
inline constexpr uint32_t kUsaCount = 0x06;         // 16-bit
inline constexpr uint32_t kLsn = 0x08;              // 64-bit
inline constexpr uint32_t kSequence = 0x10;         // 16-bit
inline constexpr uint32_t kLinkCount = 0x12;        // 16-bit
inline constexpr uint32_t kFirstAttribute = 0x14;   // 16-bit
inline constexpr uint32_t kFlags = 0x16;            // 16-bit
inline constexpr uint32_t kBytesInUse = 0x18;       // 32-bit
inline constexpr uint32_t kBytesAllocated = 0x1C;   // 32-bit
inline constexpr uint32_t kBaseRecord = 0x20;       // 64-bit
inline constexpr uint32_t kNextAttributeId = 0x28;  // 16-bit
inline constexpr uint32_t kRecordNumber = 0x2C;     // 32-bit
inline constexpr uint32_t kUsa = 0x30;              // the update sequence array
inline constexpr uint32_t kHeaderSize = kUsa;

inline constexpr uint16_t kFlagInUse = 0x01;
inline constexpr uint16_t kFlagDirectory = 0x02;
inline constexpr uint16_t kFlagExtension = 0x04;
inline constexpr uint16_t kFlagViewIndex = 0x08;

inline constexpr uint32_t kEndMarker = 0xFFFFFFFF;
inline constexpr uint32_t kEndMarkerSize = 8;  // the marker and four zero bytes
}  // namespace rec

// ------------------------------------------------------------ attribute header
namespace attr {
inline constexpr uint32_t kType = 0x00;         // 32-bit
inline constexpr uint32_t kLength = 0x04;       // 32-bit, multiple of 8
inline constexpr uint32_t kNonResident = 0x08;  // 8-bit
inline constexpr uint32_t kNameLength = 0x09;   // 8-bit, UTF-16 units
inline constexpr uint32_t kNameOffset = 0x0A;   // 16-bit
inline constexpr uint32_t kFlags = 0x0C;        // 16-bit
inline constexpr uint32_t kId = 0x0E;           // 16-bit
// Resident form.
inline constexpr uint32_t kValueLength = 0x10;  // 32-bit
inline constexpr uint32_t kValueOffset = 0x14;  // 16-bit
inline constexpr uint32_t kIndexedFlag = 0x16;  // 8-bit
inline constexpr uint32_t kResidentHeaderSize = 0x18;
// Non-resident form.
inline constexpr uint32_t kFirstVcn = 0x10;            // 64-bit
inline constexpr uint32_t kLastVcn = 0x18;             // 64-bit
inline constexpr uint32_t kMappingPairsOffset = 0x20;  // 16-bit
inline constexpr uint32_t kCompressionUnit = 0x22;     // 16-bit
inline constexpr uint32_t kAllocatedSize = 0x28;       // 64-bit
inline constexpr uint32_t kDataSize = 0x30;            // 64-bit
inline constexpr uint32_t kInitializedSize = 0x38;     // 64-bit
inline constexpr uint32_t kNonResidentHeaderSize = 0x40;
static_assert(kResidentHeaderSize == kIndexedFlag + 2);
static_assert(kNonResidentHeaderSize == kInitializedSize + 8);
}  // namespace attr

// Attribute type codes.
enum AttributeType : uint32_t {
  kStandardInformation = 0x10,
  kAttributeList = 0x20,
  kFileName = 0x30,
  kObjectId = 0x40,
  kSecurityDescriptor = 0x50,
  kVolumeName = 0x60,
  kVolumeInformation = 0x70,
  kData = 0x80,
  kIndexRoot = 0x90,
  kIndexAllocation = 0xA0,
  kBitmap = 0xB0,
  kReparsePoint = 0xC0,
  kEaInformation = 0xD0,
  kEa = 0xE0,
  kLoggedUtilityStream = 0x100,
};

// ------------------------------------------------------ $STANDARD_INFORMATION
namespace si {
inline constexpr uint32_t kCreationTime = 0x00;
inline constexpr uint32_t kModificationTime = 0x08;
inline constexpr uint32_t kMftChangeTime = 0x10;
inline constexpr uint32_t kAccessTime = 0x18;
inline constexpr uint32_t kFileAttributes = 0x20;
inline constexpr uint32_t kMaxVersions = 0x24;
inline constexpr uint32_t kVersion = 0x28;
inline constexpr uint32_t kClassId = 0x2C;
inline constexpr uint32_t kOwnerId = 0x30;  // only in the long form
inline constexpr uint32_t kSecurityId = 0x34;
inline constexpr uint32_t kQuotaCharged = 0x38;
inline constexpr uint32_t kUsn = 0x40;
inline constexpr uint32_t kShortSize = 48;
inline constexpr uint32_t kLongSize = 72;
static_assert(kShortSize == kOwnerId && kLongSize == kUsn + 8);
}  // namespace si

// File attribute bits.
inline constexpr uint32_t kFileAttrHidden = 0x02;
inline constexpr uint32_t kFileAttrSystem = 0x04;
inline constexpr uint32_t kFileAttrArchive = 0x20;
inline constexpr uint32_t kFileAttrDirectoryIndex = 0x10000000;
inline constexpr uint32_t kFileAttrViewIndex = 0x20000000;

// ------------------------------------------------------ $VOLUME_INFORMATION
namespace vi {
inline constexpr uint32_t kMajorVersion = 0x08;  // 8-bit, after eight reserved zero bytes
inline constexpr uint32_t kMinorVersion = 0x09;  // 8-bit
inline constexpr uint32_t kFlags = 0x0A;         // 16-bit
inline constexpr uint32_t kSize = 0x0C;
}  // namespace vi

// ------------------------------------------------------------------ $FILE_NAME
namespace fn {
inline constexpr uint32_t kParent = 0x00;  // 64-bit file reference
inline constexpr uint32_t kCreationTime = 0x08;
inline constexpr uint32_t kModificationTime = 0x10;
inline constexpr uint32_t kMftChangeTime = 0x18;
inline constexpr uint32_t kAccessTime = 0x20;
inline constexpr uint32_t kAllocatedSize = 0x28;
inline constexpr uint32_t kRealSize = 0x30;
inline constexpr uint32_t kFileAttributes = 0x38;
inline constexpr uint32_t kReparse = 0x3C;
inline constexpr uint32_t kNameLength = 0x40;  // 8-bit, UTF-16 units
inline constexpr uint32_t kNamespace = 0x41;   // 8-bit
inline constexpr uint32_t kName = 0x42;
inline constexpr uint8_t kNamespaceWin32AndDos = 3;
}  // namespace fn

// ------------------------------------------------------------- $INDEX_ROOT
namespace ir {
inline constexpr uint32_t kIndexedType = 0x00;       // 32-bit, 0 for a view index
inline constexpr uint32_t kCollation = 0x04;         // 32-bit
inline constexpr uint32_t kBlockSize = 0x08;         // 32-bit
inline constexpr uint32_t kClustersPerBlock = 0x0C;  // 8-bit
inline constexpr uint32_t kIndexHeader = 0x10;
}  // namespace ir

// Index header (inside $INDEX_ROOT and index blocks); offsets relative to it.
namespace ih {
inline constexpr uint32_t kEntriesOffset = 0x00;  // 32-bit
inline constexpr uint32_t kIndexLength = 0x04;    // 32-bit
inline constexpr uint32_t kAllocatedSize = 0x08;  // 32-bit
inline constexpr uint32_t kFlags = 0x0C;          // 8-bit
inline constexpr uint32_t kSize = 0x10;
inline constexpr uint8_t kFlagLargeIndex = 0x01;
}  // namespace ih

// Index entry header.
namespace ie {
inline constexpr uint32_t kFileReference = 0x00;  // 64-bit ($FILE_NAME indexes)
inline constexpr uint32_t kDataOffset = 0x00;     // 16-bit (view indexes)
inline constexpr uint32_t kDataLength = 0x02;     // 16-bit (view indexes)
inline constexpr uint32_t kLength = 0x08;         // 16-bit
inline constexpr uint32_t kKeyLength = 0x0A;      // 16-bit
inline constexpr uint32_t kFlags = 0x0C;          // 16-bit
inline constexpr uint32_t kKey = 0x10;
inline constexpr uint16_t kFlagSubnode = 0x01;
inline constexpr uint16_t kFlagLast = 0x02;
inline constexpr uint32_t kEndEntrySize = 0x10;
}  // namespace ie

// Quota control entry (the data of a $Q entry of $Quota).
namespace quota {
inline constexpr uint32_t kVersion = 0x00;       // 32-bit
inline constexpr uint32_t kFlags = 0x04;         // 32-bit
inline constexpr uint32_t kCharged = 0x08;       // 64-bit
inline constexpr uint32_t kChangeTime = 0x10;    // 64-bit FILETIME
inline constexpr uint32_t kThreshold = 0x18;     // 64-bit
inline constexpr uint32_t kLimit = 0x20;         // 64-bit
inline constexpr uint32_t kExceededTime = 0x28;  // 64-bit
inline constexpr uint32_t kSize = 0x30;          // followed by the owner's SID, if any
}  // namespace quota

// Collation rules.
inline constexpr uint32_t kCollationFileName = 0x01;
inline constexpr uint32_t kCollationUlong = 0x10;
inline constexpr uint32_t kCollationSid = 0x11;
inline constexpr uint32_t kCollationSecurityHash = 0x12;
inline constexpr uint32_t kCollationUlongs = 0x13;

// Index block ("INDX").
namespace ib {
inline constexpr uint32_t kSignature = 0x00;
inline constexpr uint32_t kUsaOffset = 0x04;
inline constexpr uint32_t kUsaCount = 0x06;
inline constexpr uint32_t kLsn = 0x08;
inline constexpr uint32_t kVcn = 0x10;
inline constexpr uint32_t kIndexHeader = 0x18;
inline constexpr uint32_t kUsa = 0x28;
inline constexpr uint32_t kSize = 4096;
}  // namespace ib

// A file reference: record number in the low 48 bits, sequence in the top 16.
inline constexpr uint64_t FileReference(uint64_t record, uint16_t sequence) {
  return (record & 0x0000FFFFFFFFFFFFull) | (static_cast<uint64_t>(sequence) << 48);
}

// The system records and the record counts the formatter relies on.
enum SystemRecord : uint32_t {
  kRecMft = 0,
  kRecMftMirr = 1,
  kRecLogFile = 2,
  kRecVolume = 3,
  kRecAttrDef = 4,
  kRecRoot = 5,
  kRecBitmap = 6,
  kRecBoot = 7,
  kRecBadClus = 8,
  kRecSecure = 9,
  kRecUpCase = 10,
  kRecExtend = 11,
  kRecQuota = 24,
  kRecObjId = 25,
  kRecReparse = 26,
};
inline constexpr uint32_t kSystemRecordCount = 27;
// Records 12 to 15 are reserved but marked in use; 16 to 23 are not in use.
inline constexpr uint32_t kLastReservedInUseRecord = 15;

// Fixed sizes of the metadata files written from built data.
inline constexpr uint32_t kAttrDefSize = 2560;
inline constexpr uint32_t kUpCaseSize = 131072;
inline constexpr uint32_t kSdsSize = 262396;
inline constexpr uint32_t kRootSecuritySize = 232;
inline constexpr uint32_t kIndexBlockSize = ib::kSize;

}  // namespace zt::ntfs
