/*
 * Assembles boot-region sector images in memory; writing them to the device is left to the caller.
 * BuildBootSectorTemplate picks a set of values by FAT type, has BuildCommon fill the fields that
 * all types share, then adds the extension, which FAT12 and FAT16 have in common and FAT32 lays
 * out differently. BuildCommon must run first, because it clears the image and would wipe an
 * extension already there. The other public builders clear the image themselves and can be called
 * in any order. Each image must have room for kBootImageSize bytes.
 */
#include "format/fat/fat_boot_sector.h"

#include <cstring>

#include "base/byte_order.h"
#include "base/layout/fat_layout.h"
#include "format/fat/fat_boot_code.h"
#include "format/fat_format_request.h"

namespace zt::fat {
namespace {

// Parameter-block values of a template; the formatter overwrites most of them.
struct TemplateValues {
  // A short jump over the parameter block, counted from the byte after its two-byte instruction:
  // EB 3C lands at 3Eh and EB 58 at 5Ah, where the boot code has to start.
  uint8_t jump[3];
  uint8_t sectorsPerCluster;
  uint16_t reservedSectors;
  uint16_t rootEntries;
  // The total goes in this field or in the 32-bit one, and the other is zero: 32067 fits here,
  // while 738927 is above 65535 and does not.
  uint16_t totalSectors16;
  // Zero on FAT32, whose FAT length goes in a 32-bit field of its extension.
  uint16_t fatSectors16;
  uint32_t totalSectors32;
  // Padded with blanks to the full field, because it is copied by size and not up to a NUL.
  const char* fsType;
};

constexpr TemplateValues kFat12Template = {{0xEB, 0x3C, 0x90}, 8, 8, 512, 32067, 12, 0, "FAT12   "};
constexpr TemplateValues kFat16Template = {{0xEB, 0x3C, 0x90}, 16, 6, 512, 0, 181, 738927,
                                           "FAT16   "};
constexpr TemplateValues kFat32Template = {{0xEB, 0x58, 0x90}, 8, 32, 0, 0, 0, 4176837, "FAT32   "};
constexpr uint32_t kFat32TemplateFatSectors = 4071;
constexpr uint32_t kTemplateRootCluster = 2;
constexpr const char kOemName[] = "MSDOS5.0";
constexpr const char kNoName[] = "NO NAME    ";
constexpr uint16_t kTemplateSectorsPerTrack = 63;
constexpr uint16_t kTemplateHeads = 255;
constexpr uint32_t kTemplateHiddenSectors = 63;
constexpr uint16_t kTemplateBytesPerSector = 512;
constexpr uint8_t kTemplateFatCount = 2;

// The offset is fixed within the 512-byte image, so the signature does not move to the end of a
// larger sector.
void SetSignature(uint8_t* image) {
  image[kSignatureOffset] = kSignature0;
  image[kSignatureOffset + 1] = kSignature1;
}

void BuildCommon(const TemplateValues& t, uint8_t* image) {
  std::memset(image, 0, kBootImageSize);
  std::memcpy(image + kJumpOffset, t.jump, kJumpSize);
  std::memcpy(image + kOemNameOffset, kOemName, kOemNameSize);
  StoreLE16(image + kBytesPerSectorOffset, kTemplateBytesPerSector);
  image[kSectorsPerClusterOffset] = t.sectorsPerCluster;
  StoreLE16(image + kReservedSectorsOffset, t.reservedSectors);
  image[kFatCountOffset] = kTemplateFatCount;
  StoreLE16(image + kRootEntriesOffset, t.rootEntries);
  StoreLE16(image + kTotalSectors16Offset, t.totalSectors16);
  image[kMediaOffset] = kMediaFixedDisk;
  StoreLE16(image + kFatSectors16Offset, t.fatSectors16);
  StoreLE16(image + kSectorsPerTrackOffset, kTemplateSectorsPerTrack);
  StoreLE16(image + kHeadsOffset, kTemplateHeads);
  StoreLE32(image + kHiddenSectorsOffset, kTemplateHiddenSectors);
  StoreLE32(image + kTotalSectors32Offset, t.totalSectors32);
  SetSignature(image);
}

void BuildFat16Extension(const TemplateValues& t, uint8_t* image) {
  image[kFat16DriveNumberOffset] = kDriveNumberFixedDisk;
  image[kFat16ReservedOffset] = 0;
  image[kFat16BootSigOffset] = kExtendedBootSignature;
  // A placeholder: the formatter stores a serial number made from the clock here.
  StoreLE32(image + kFat16SerialOffset, 0);
  std::memcpy(image + kFat16LabelOffset, kNoName, kLabelSize);
  std::memcpy(image + kFat16FsTypeOffset, t.fsType, kFsTypeSize);
  // The offset must be the target of t.jump, since the program's message address is worked out
  // from it.
  WriteBootCode(image, kFat16BootCodeOffset);
}

void BuildFat32Extension(const TemplateValues& t, uint8_t* image) {
  StoreLE32(image + kFat32FatSectorsOffset, kFat32TemplateFatSectors);
  StoreLE16(image + kFat32ExtFlagsOffset, 0);
  StoreLE16(image + kFat32VersionOffset, 0);
  StoreLE32(image + kFat32RootClusterOffset, kTemplateRootCluster);
  StoreLE16(image + kFat32FsInfoSectorOffset, kFat32FsInfoSector);
  // The formatter reads this field back to place the backup boot sector and the two sectors that
  // follow it.
  StoreLE16(image + kFat32BackupBootOffset, kFat32BackupBootSector);
  image[kFat32DriveNumberOffset] = kDriveNumberFixedDisk;
  image[kFat32ReservedOffset] = 0;
  image[kFat32BootSigOffset] = kExtendedBootSignature;
  StoreLE32(image + kFat32SerialOffset, 0);
  std::memcpy(image + kFat32LabelOffset, kNoName, kLabelSize);
  std::memcpy(image + kFat32FsTypeOffset, t.fsType, kFsTypeSize);
  WriteBootCode(image, kFat32BootCodeOffset);
}

}  // namespace

bool BuildBootSectorTemplate(uint32_t fatType, uint8_t* image) {
  switch (fatType) {
    case kFatType12:
      BuildCommon(kFat12Template, image);
      BuildFat16Extension(kFat12Template, image);
      return true;
    case kFatType16:
      BuildCommon(kFat16Template, image);
      BuildFat16Extension(kFat16Template, image);
      return true;
    case kFatType32:
      BuildCommon(kFat32Template, image);
      BuildFat32Extension(kFat32Template, image);
      return true;
    default:
      return false;
  }
}

void BuildBootContinuationSector(uint8_t* image) {
  std::memset(image, 0, kBootImageSize);
  SetSignature(image);
}

void BuildFsInfoSector(uint8_t* image, uint32_t freeClusters, uint32_t nextFreeCluster) {
  std::memset(image, 0, kBootImageSize);
  StoreLE32(image + kFsInfoLeadSigOffset, kFsInfoLeadSig);
  StoreLE32(image + kFsInfoStructSigOffset, kFsInfoStructSig);
  StoreLE32(image + kFsInfoFreeCountOffset, freeClusters);
  StoreLE32(image + kFsInfoNextFreeOffset, nextFreeCluster);
  // This 32-bit value fills the last four bytes of the image, including the boot signature's place
  // at 510, so SetSignature is not called.
  StoreLE32(image + kFsInfoTrailSigOffset, kFsInfoTrailSig);
}

void BuildThirdBootSector(uint8_t* image) {
  std::memset(image, 0, kBootImageSize);
  SetSignature(image);
}

}  // namespace zt::fat
