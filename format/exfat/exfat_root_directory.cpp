/*
 * Writes the entries one after another through a moving cursor into a single zeroed sector, taking
 * the cluster numbers and the bitmap length from a computed VolumeLayout.
 */
#include "format/exfat/exfat_root_directory.h"

#include <algorithm>

#include "base/byte_order.h"
#include "base/layout/exfat_layout.h"

namespace zt::exfat {

std::vector<uint8_t> BuildRootDirectory(const VolumeLayout& layout, const std::u16string& label,
                                        uint32_t upCaseChecksum) {
  std::vector<uint8_t> dir(layout.bytesPerSector, 0);
  uint8_t* e = dir.data();
  if (!label.empty()) {
    // Caps the copy and the stored length together, so a longer label is cut rather than spilling
    // past its field.
    const size_t units = std::min<size_t>(label.size(), entry::kMaxLabelUnits);
    e[entry::kType] = kEntryVolumeLabel;
    e[entry::kLabelLength] = static_cast<uint8_t>(units);
    for (size_t i = 0; i < units; ++i)
      StoreLE16(e + entry::kLabel + 2 * i, static_cast<uint16_t>(label[i]));
    // Without a label the cursor stays put and the bitmap entry comes first.
    e += kDirEntrySize;
  }
  e[entry::kType] = kEntryAllocationBitmap;
  e[entry::kBitmapFlags] = 0;  // the first (only) bitmap
  StoreLE32(e + entry::kFirstCluster, layout.bitmapCluster);
  StoreLE64(e + entry::kDataLength, layout.bitmapBytes);
  e += kDirEntrySize;
  e[entry::kType] = kEntryUpCaseTable;
  StoreLE32(e + entry::kTableChecksum, upCaseChecksum);
  StoreLE32(e + entry::kFirstCluster, layout.upCaseCluster);
  StoreLE64(e + entry::kDataLength, kUpCaseTableBytes);
  return dir;
}

}  // namespace zt::exfat
