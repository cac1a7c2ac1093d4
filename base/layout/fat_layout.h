// On-disk layout of the FAT boot region: the boot sector with its BIOS
// parameter block (common part, FAT12/16 extension, FAT32 extension), the
// FAT32 FSInfo sector and the 32-byte directory entry. Every multi-byte field
// is little-endian and is read and written through base/byte_order.h; the
// structures are built in 512-byte images, which sit at the start of a
// sector of any size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zt::fat {

constexpr size_t kBootImageSize = 512;

// Boot sector, common BIOS parameter block.
constexpr size_t kJumpOffset = 0x00;  // 3 bytes
constexpr size_t kJumpSize = 3;
// The jump is EB xx 90 (a short jump and a NOP) or E9 xx xx (a near jump).
constexpr uint8_t kJumpShort = 0xEB;
constexpr uint8_t kJumpNop = 0x90;
constexpr uint8_t kJumpNear = 0xE9;
constexpr size_t kJumpNopOffset = 2;
constexpr size_t kOemNameOffset = 0x03;  // 8 bytes
constexpr size_t kOemNameSize = 8;
constexpr size_t kBytesPerSectorOffset = 0x0B;     // 16-bit
constexpr size_t kSectorsPerClusterOffset = 0x0D;  // 8-bit
constexpr size_t kReservedSectorsOffset = 0x0E;    // 16-bit
constexpr size_t kFatCountOffset = 0x10;           // 8-bit
constexpr size_t kRootEntriesOffset = 0x11;        // 16-bit
constexpr size_t kTotalSectors16Offset = 0x13;     // 16-bit
constexpr size_t kMediaOffset = 0x15;              // 8-bit
constexpr size_t kFatSectors16Offset = 0x16;       // 16-bit
constexpr size_t kSectorsPerTrackOffset = 0x18;    // 16-bit
constexpr size_t kHeadsOffset = 0x1A;              // 16-bit
constexpr size_t kHiddenSectorsOffset = 0x1C;      // 32-bit
constexpr size_t kTotalSectors32Offset = 0x20;     // 32-bit

// Extended parameter block of FAT12 and FAT16.
constexpr size_t kFat16DriveNumberOffset = 0x24;  // 8-bit
constexpr size_t kFat16ReservedOffset = 0x25;     // 8-bit
constexpr size_t kFat16BootSigOffset = 0x26;      // 8-bit, 0x29
constexpr size_t kFat16SerialOffset = 0x27;       // 32-bit
constexpr size_t kFat16LabelOffset = 0x2B;        // 11 bytes
constexpr size_t kFat16FsTypeOffset = 0x36;       // 8 bytes
constexpr size_t kFat16BootCodeOffset = 0x3E;

// Extended parameter block of FAT32.
constexpr size_t kFat32FatSectorsOffset = 0x24;    // 32-bit
constexpr size_t kFat32ExtFlagsOffset = 0x28;      // 16-bit
constexpr size_t kFat32VersionOffset = 0x2A;       // 16-bit
constexpr size_t kFat32RootClusterOffset = 0x2C;   // 32-bit
constexpr size_t kFat32FsInfoSectorOffset = 0x30;  // 16-bit
constexpr size_t kFat32BackupBootOffset = 0x32;    // 16-bit
constexpr size_t kFat32Reserved12Offset = 0x34;    // 12 bytes
constexpr size_t kFat32DriveNumberOffset = 0x40;   // 8-bit
constexpr size_t kFat32ReservedOffset = 0x41;      // 8-bit
constexpr size_t kFat32BootSigOffset = 0x42;       // 8-bit, 0x29
constexpr size_t kFat32SerialOffset = 0x43;        // 32-bit
constexpr size_t kFat32LabelOffset = 0x47;         // 11 bytes
constexpr size_t kFat32FsTypeOffset = 0x52;        // 8 bytes
constexpr size_t kFat32BootCodeOffset = 0x5A;

// What FAT readers accept in the parameter block: sectors per cluster a
// power of two up to 128, sector sizes a power of two from 512 to 4096, and
// a total below 65,536 in the 16-bit field (0 there: see the 32-bit one).
constexpr uint32_t kMaxSectorsPerCluster = 128;
constexpr uint32_t kMinBytesPerSector = 512;
constexpr uint32_t kMaxBytesPerSector = 4096;
constexpr uint16_t kMaxTotalSectors16 = 65535;

constexpr size_t kLabelSize = 11;
constexpr size_t kFsTypeSize = 8;
constexpr size_t kSignatureOffset = 510;  // 0x55 0xAA
constexpr uint8_t kSignature0 = 0x55;
constexpr uint8_t kSignature1 = 0xAA;
constexpr uint8_t kExtendedBootSignature = 0x29;
constexpr uint8_t kMediaFixedDisk = 0xF8;
constexpr uint8_t kDriveNumberFixedDisk = 0x80;

static_assert(kFat16FsTypeOffset + kFsTypeSize == kFat16BootCodeOffset);
static_assert(kFat32FsTypeOffset + kFsTypeSize == kFat32BootCodeOffset);
static_assert(kFat32Reserved12Offset + 12 == kFat32DriveNumberOffset);
static_assert(kFat16LabelOffset + kLabelSize == kFat16FsTypeOffset);
static_assert(kFat32LabelOffset + kLabelSize == kFat32FsTypeOffset);
static_assert(kSignatureOffset + 2 == kBootImageSize);

// FAT32 sectors of the boot region, relative to the partition.
constexpr uint32_t kFat32FsInfoSector = 1;
constexpr uint32_t kFat32ThirdBootSector = 2;
constexpr uint32_t kFat32BackupBootSector = 6;
constexpr uint32_t kFat32BootContinuationSector = 12;

// FSInfo sector (FAT32).
constexpr size_t kFsInfoLeadSigOffset = 0;  // 32-bit
constexpr uint32_t kFsInfoLeadSig = 0x41615252;
constexpr size_t kFsInfoStructSigOffset = 484;  // 32-bit
constexpr uint32_t kFsInfoStructSig = 0x61417272;
constexpr size_t kFsInfoFreeCountOffset = 488;   // 32-bit
constexpr size_t kFsInfoNextFreeOffset = 492;    // 32-bit
constexpr size_t kFsInfoTrailSigOffset = 508;    // 32-bit
constexpr uint32_t kFsInfoUnknown = 0xFFFFFFFF;  // a hint that is not known
constexpr uint32_t kFsInfoTrailSig = 0xAA550000;
static_assert(kFsInfoTrailSigOffset + 4 == kBootImageSize);
static_assert(kFsInfoStructSigOffset - 4 == 480);

// FAT entries.
constexpr uint32_t kFat32EntrySize = 4;            // bytes
constexpr uint32_t kFirstDataCluster = 2;          // entries 0 and 1 are no clusters
constexpr uint32_t kFat32Media = 0x0FFFFFF8;       // entry 0
constexpr uint32_t kFat32EndOfChain = 0x0FFFFFFF;  // entry 1, and a one-cluster chain
constexpr uint32_t kFat32Bad = 0x0FFFFFF7;
constexpr uint32_t kFat16Head = 0xFFFFFFF8;  // entries 0 and 1: 0xFFF8, 0xFFFF
constexpr uint32_t kFat12Head = 0x00FFFFF8;  // entries 0 and 1: 0xFF8, 0xFFF

// Cluster-count ranges that decide the FAT type of a volume.
constexpr uint32_t kFat12MaxClusters = 4084;
constexpr uint32_t kFat16MinClusters = 4085;
constexpr uint32_t kFat16MaxClusters = 65524;
constexpr uint32_t kFat32MinClusters = 65525;
constexpr uint32_t kFat32MaxClusters = 268435445;

// Directory entry, 32 bytes.
constexpr size_t kDirEntrySize = 32;
constexpr size_t kDirNameOffset = 0x00;  // 11 bytes
constexpr size_t kDirAttrOffset = 0x0B;
constexpr size_t kDirNtResOffset = 0x0C;
constexpr size_t kDirCreateTenthsOffset = 0x0D;
constexpr size_t kDirCreateTimeOffset = 0x0E;   // 16-bit
constexpr size_t kDirCreateDateOffset = 0x10;   // 16-bit
constexpr size_t kDirAccessDateOffset = 0x12;   // 16-bit
constexpr size_t kDirClusterHighOffset = 0x14;  // 16-bit
constexpr size_t kDirWriteTimeOffset = 0x16;    // 16-bit
constexpr size_t kDirWriteDateOffset = 0x18;    // 16-bit
constexpr size_t kDirClusterLowOffset = 0x1A;   // 16-bit
constexpr size_t kDirFileSizeOffset = 0x1C;     // 32-bit
constexpr uint8_t kAttrVolumeLabel = 0x08;
static_assert(kDirFileSizeOffset + 4 == kDirEntrySize);

}  // namespace zt::fat
