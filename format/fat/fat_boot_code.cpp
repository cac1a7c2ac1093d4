#include "format/fat/fat_boot_code.h"

#include <cstring>

#include "base/layout/fat_layout.h"

namespace zt::fat {

const char kBootMessage[] =
    "\r\nThis is not a bootable disk.\r\nRemove it and press any key to try the next "
    "boot device.\r\n";

namespace {

constexpr uint16_t kLoadAddress = 0x7C00;

// Hand-assembled 16-bit code; the message follows it directly.
//
//         xor  ax, ax         ; 31 C0      data segment 0: the sector is at 0000:7C00
//         mov  ds, ax         ; 8E D8
//         mov  si, message    ; BE lo hi   absolute address, patched below
//         cld                 ; FC
// print:  lodsb               ; AC
//         or   al, al         ; 08 C0
//         jz   wait           ; 74 09
//         mov  ah, 0Eh        ; B4 0E      teletype output
//         mov  bx, 0007h      ; BB 07 00   page 0, light grey
//         int  10h            ; CD 10
//         jmp  print          ; EB F2
// wait:   xor  ah, ah         ; 30 E4      read a key
//         int  16h            ; CD 16
//         int  19h            ; CD 19      bootstrap: try the next device
// halt:   hlt                 ; F4         int 19h does not return; stay put if it does
//         jmp  halt           ; EB FD
// message:
constexpr uint8_t kCode[] = {
    0x31, 0xC0,        // xor ax, ax
    0x8E, 0xD8,        // mov ds, ax
    0xBE, 0x00, 0x00,  // mov si, message
    0xFC,              // cld
    0xAC,              // print: lodsb
    0x08, 0xC0,        // or al, al
    0x74, 0x09,        // jz wait
    0xB4, 0x0E,        // mov ah, 0Eh
    0xBB, 0x07, 0x00,  // mov bx, 0007h
    0xCD, 0x10,        // int 10h
    0xEB, 0xF2,        // jmp print
    0x30, 0xE4,        // wait: xor ah, ah
    0xCD, 0x16,        // int 16h
    0xCD, 0x19,        // int 19h
    0xF4,              // halt: hlt
    0xEB, 0xFD,        // jmp halt
};
constexpr size_t kMessageAddressOffset = 5;  // the immediate of mov si

static_assert(kFat32BootCodeOffset + sizeof(kCode) + sizeof(kBootMessage) <= kSignatureOffset,
              "the boot program must end before the signature");

}  // namespace

size_t WriteBootCode(uint8_t* image, size_t codeOffset) {
  uint8_t* code = image + codeOffset;
  std::memcpy(code, kCode, sizeof(kCode));
  const uint16_t message = static_cast<uint16_t>(kLoadAddress + codeOffset + sizeof(kCode));
  code[kMessageAddressOffset] = static_cast<uint8_t>(message);
  code[kMessageAddressOffset + 1] = static_cast<uint8_t>(message >> 8);
  std::memcpy(code + sizeof(kCode), kBootMessage, sizeof(kBootMessage));  // with its NUL
  return sizeof(kCode) + sizeof(kBootMessage);
}

}  // namespace zt::fat
