// The real-mode program placed after the parameter block of every FAT boot
// sector written here. The volume is a data volume: the program only says so,
// waits for a key and hands control back to the BIOS (int 19h) so that the
// next boot device is tried. It never touches the parameter block before it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zt::fat {

// Writes the program and its message into image (a 512-byte boot sector
// image) from codeOffset, the byte the jump at offset 0 lands on. The program
// addresses its message absolutely (the BIOS loads the sector at 0000:7C00),
// so it is built for that offset. Returns the number of bytes written; the
// program always ends before the signature at 510.
size_t WriteBootCode(uint8_t* image, size_t codeOffset);

// The text the program prints.
extern const char kBootMessage[];

}  // namespace zt::fat
