// Builders of the fixed sector images of a FAT boot region: the template boot
// sector of each FAT type (parameter block with the template values, boot
// program, signature), the FAT32 boot-code continuation sector, the FSInfo
// sector and the third FAT32 boot sector. Each fills a 512-byte image
// completely; the formatter then sets the fields it computes.
#pragma once

#include <cstdint>

namespace zt::fat {

// The template boot sector of fatType (2 FAT12, 3 FAT16, 4 FAT32). false,
// with the image untouched, for any other type.
bool BuildBootSectorTemplate(uint32_t fatType, uint8_t* image);

// The FAT32 sector written at sector 12: no code of ours continues there, so
// it is empty apart from the signature.
void BuildBootContinuationSector(uint8_t* image);

// FSInfo with its three signatures and the free-cluster hints.
void BuildFsInfoSector(uint8_t* image, uint32_t freeClusters, uint32_t nextFreeCluster);

// The third FAT32 boot sector: zeros and the signature.
void BuildThirdBootSector(uint8_t* image);

}  // namespace zt::fat
