// Where the disk-level facts sit in sector 0 of an MBR disk: the disk
// signature, the four table slots and the boot signature. What lies inside a
// slot is in base/layout/mbr_layout.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zt {

constexpr size_t kMbrDiskSignatureOffset = 440;  // 32-bit little-endian
constexpr size_t kMbrReservedOffset = 444;       // 16 bits, zero
constexpr size_t kMbrTableOffset = 446;          // four 16-byte slots
constexpr size_t kMbrSlotSize = 16;
constexpr size_t kMbrSlotCount = 4;
constexpr size_t kMbrSlotTypeOffset = 4;         // type byte within a slot
constexpr size_t kMbrBootSignatureOffset = 510;  // 0x55 0xAA
constexpr size_t kMbrSectorBytes = 512;

static_assert(kMbrTableOffset + kMbrSlotCount * kMbrSlotSize == kMbrBootSignatureOffset);
static_assert(kMbrBootSignatureOffset + 2 == kMbrSectorBytes);

constexpr uint8_t kMbrTypeDynamic = 0x42;
constexpr uint8_t kMbrTypeGptProtective = 0xEE;

// "EFI PART", the GPT header signature at the start of sector 1.
constexpr char kGptHeaderSignature[8] = {'E', 'F', 'I', ' ', 'P', 'A', 'R', 'T'};

}  // namespace zt
