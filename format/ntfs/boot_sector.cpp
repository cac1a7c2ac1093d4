#include "format/ntfs/boot_sector.h"

#include <cstring>

#include "base/byte_order.h"
#include "base/layout/ntfs_layout.h"

namespace zt::ntfs {
namespace {

// jmp short 0x54; nop
constexpr uint8_t kJumpToBootCode[] = {0xEB, boot::kBootCode - 2, 0x90};
static_assert(boot::kBootCode - 2 == 0x52);

// The boot program, loaded by the BIOS at 0000:7C00 and entered at 0x7C54.
// It prints the message with the video BIOS teletype call, waits for a key
// and hands back to the BIOS to try the next boot device.
//
//   7C54  FA          cli
//   7C55  31 C0       xor  ax, ax
//   7C57  8E D0       mov  ss, ax
//   7C59  BC 00 7C    mov  sp, 0x7C00
//   7C5C  8E D8       mov  ds, ax
//   7C5E  FB          sti
//   7C5F  FC          cld
//   7C60  BE 7A 7C    mov  si, message        ; 0x7C7A
//   7C63  AC       print: lodsb
//   7C64  84 C0       test al, al
//   7C66  74 09       jz   wait               ; -> 7C71
//   7C68  B4 0E       mov  ah, 0x0E           ; teletype output
//   7C6A  BB 07 00    mov  bx, 0x0007         ; page 0, light grey
//   7C6D  CD 10       int  0x10
//   7C6F  EB F2       jmp  print              ; -> 7C63
//   7C71  31 C0    wait: xor  ax, ax          ; read key
//   7C73  CD 16       int  0x16
//   7C75  CD 19       int  0x19               ; bootstrap again
//   7C77  F4       hang: hlt
//   7C78  EB FD       jmp  hang               ; -> 7C77
//   7C7A           message: db "...", 0
constexpr uint8_t kBootProgram[] = {
    0xFA, 0x31, 0xC0, 0x8E, 0xD0, 0xBC, 0x00, 0x7C, 0x8E, 0xD8, 0xFB, 0xFC, 0xBE,
    0x7A, 0x7C, 0xAC, 0x84, 0xC0, 0x74, 0x09, 0xB4, 0x0E, 0xBB, 0x07, 0x00, 0xCD,
    0x10, 0xEB, 0xF2, 0x31, 0xC0, 0xCD, 0x16, 0xCD, 0x19, 0xF4, 0xEB, 0xFD,
};
constexpr uint32_t kMessageOffset = boot::kBootCode + sizeof(kBootProgram);
static_assert(kMessageOffset == 0x7A, "the mov si operand points at 0x7C7A");

}  // namespace

const char kNotBootableMessage[] =
    "\r\nThis is not a bootable disk.\r\nPress any key to try another device...\r\n";
static_assert(sizeof(kBootProgram) + sizeof(kNotBootableMessage) <= boot::kBootCodeSize);

Bytes BootSectorTemplate() {
  Bytes t(boot::kTemplateSize, 0);
  std::memcpy(&t[boot::kJump], kJumpToBootCode, sizeof(kJumpToBootCode));
  std::memcpy(&t[boot::kOemId], boot::kOemName, boot::kOemIdSize);
  StoreLE32(&t[boot::kReserved24], boot::kReserved24Value);
  std::memcpy(&t[boot::kBootCode], kBootProgram, sizeof(kBootProgram));
  std::memcpy(&t[kMessageOffset], kNotBootableMessage, sizeof(kNotBootableMessage));
  t[boot::kSignature] = 0x55;
  t[boot::kSignature + 1] = 0xAA;
  return t;
}

void SetBootSectorFields(uint8_t* s, const BootSectorFields& f) {
  StoreLE16(s + boot::kBytesPerSector, f.bytesPerSector);
  s[boot::kSectorsPerCluster] = f.sectorsPerCluster;
  s[boot::kMediaDescriptor] = boot::kMediaFixedDisk;
  StoreLE16(s + boot::kSectorsPerTrack, f.sectorsPerTrack);
  StoreLE16(s + boot::kHeads, f.heads);
  StoreLE32(s + boot::kHiddenSectors, f.hiddenSectors);
  StoreLE32(s + boot::kReserved20, 0);
  StoreLE64(s + boot::kTotalSectors, f.totalSectors);
  StoreLE64(s + boot::kMftLcn, f.mftLcn);
  StoreLE64(s + boot::kMftMirrLcn, f.mftMirrorLcn);
  StoreLE32(s + boot::kClustersPerMftRecord, static_cast<uint8_t>(f.clustersPerMftRecord));
  StoreLE32(s + boot::kClustersPerIndexRecord, static_cast<uint8_t>(f.clustersPerIndexRecord));
  StoreLE64(s + boot::kSerialNumber, f.serialNumber);
  StoreLE16(s + boot::kChecksum, 0);
}

}  // namespace zt::ntfs
