// The exFAT space reader on volumes our formatter wrote and then damaged on
// purpose: it gives figures for a whole volume and for changes the format
// allows without a new checksum, and none for a volume whose boot region,
// layout, root directory, FAT chains or bitmap do not hold together.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/layout/exfat_layout.h"
#include "disk/volume_space.h"
#include "format/exfat/exfat_format.h"
#include "tests/support/fake_disk.h"
#include "tests/support/image_device.h"
#include "tests/support/sparse_file.h"
#include "tests/support/temp_dir.h"

namespace zt {
namespace {

constexpr uint64_t kGiB = 1ull << 30;

// Byte-level edits of an image file.
class ImageBytes {
 public:
  // A failed open leaves -1 here. It then surfaces as failed expectations in whichever edit runs
  // first, because the constructor itself reports nothing.
  explicit ImageBytes(const std::string& path) : m_fd(open(path.c_str(), O_RDWR | O_CLOEXEC)) {}
  ~ImageBytes() {
    if (m_fd >= 0) close(m_fd);
  }
  uint32_t Load32(uint64_t at) const {
    uint8_t b[4] = {};
    EXPECT_EQ(pread(m_fd, b, 4, static_cast<off_t>(at)), 4);
    return LoadLE32(b);
  }
  void Store32(uint64_t at, uint32_t v) const {
    uint8_t b[4];
    StoreLE32(b, v);
    EXPECT_EQ(pwrite(m_fd, b, 4, static_cast<off_t>(at)), 4);
  }
  // Flipping bits instead of storing a value guarantees that the byte changes, whatever the
  // formatter put there, as long as the mask is not zero.
  void Xor8(uint64_t at, uint8_t mask) const {
    uint8_t b = 0;
    EXPECT_EQ(pread(m_fd, &b, 1, static_cast<off_t>(at)), 1);
    b ^= mask;
    EXPECT_EQ(pwrite(m_fd, &b, 1, static_cast<off_t>(at)), 1);
  }
  void Zero(uint64_t at, size_t bytes) const {
    const std::vector<uint8_t> z(bytes, 0);
    EXPECT_EQ(pwrite(m_fd, z.data(), bytes, static_cast<off_t>(at)), static_cast<ssize_t>(bytes));
  }
  // The descriptor stays owned by this object, so a reader built on it must not be used after the
  // object is gone.
  int fd() const { return m_fd; }

 private:
  int m_fd;
};

TEST(ExfatSpaceReader, WholeVolumesOnlyGiveFigures) {
  const uint64_t bytes = 8 * kGiB;
  struct Case {
    const char* damage;
    bool figures;
    std::function<void(const ImageBytes&, const exfat::VolumeLayout&)> apply;
  };
  using L = exfat::VolumeLayout;
  const Case cases[] = {
      {"none", true, [](const ImageBytes&, const L&) {}},
      {"PercentInUse and VolumeFlags (outside the checksum)", true,
       [](const ImageBytes& i, const L&) {
         i.Xor8(exfat::boot::kPercentInUse, 0x7F);
         // Bit 1 of VolumeFlags is exFAT's dirty mark, so a volume that was not cleanly unmounted
         // must still give figures.
         i.Xor8(exfat::boot::kVolumeFlags, 0x02);
       }},
      {"serial number (checksum no longer holds)", false,
       [](const ImageBytes& i, const L&) { i.Xor8(exfat::boot::kVolumeSerialNumber, 1); }},
      {"checksum sector", false,
       [](const ImageBytes& i, const L& l) { i.Xor8(11 * l.bytesPerSector + 7, 0x10); }},
      {"file system name", false, [](const ImageBytes& i, const L&) { i.Xor8(3, 0x20); }},
      {"root directory gone", false,
       [](const ImageBytes& i, const L& l) {
         // An entry type of zero ends an exFAT directory, so the search stops at the first entry
         // and finds no bitmap.
         i.Zero(l.ClusterSector(l.rootCluster) * l.bytesPerSector, l.bytesPerSector);
       }},
      {"bitmap does not mark the system clusters", false,
       [](const ImageBytes& i, const L& l) {
         i.Zero(l.ClusterSector(l.bitmapCluster) * l.bytesPerSector, 1);
       }},
      {"root chain loops", false,
       [](const ImageBytes& i, const L& l) {
         // FAT entries are 4 bytes, indexed by the cluster number itself: cluster 5 has its entry
         // at byte 20 of the FAT. An entry holding its own number never leads to an end mark.
         i.Store32(uint64_t{l.fatOffset} * l.bytesPerSector + 4 * l.rootCluster, l.rootCluster);
       }},
      {"bitmap entry's length is not one bit per cluster", false,
       [](const ImageBytes& i, const L& l) {
         // The bitmap entry follows the label entry in the root directory.
         const uint64_t entry = l.ClusterSector(l.rootCluster) * l.bytesPerSector + 32;
         // The length is a 64-bit field at byte 24 of the entry. Only its low half is written,
         // which is enough for a bitmap of this volume's size.
         i.Store32(entry + 24, static_cast<uint32_t>(l.bitmapBytes + 1));
       }},
      {"bitmap chain loops", false,
       [](const ImageBytes& i, const L& l) {
         i.Store32(uint64_t{l.fatOffset} * l.bytesPerSector + 4 * l.bitmapCluster, l.bitmapCluster);
       }},
      {"bitmap chain leaves the heap", false,
       [](const ImageBytes& i, const L& l) {
         // Cluster numbers start at 2, so the last valid one is clusterCount + 1. With 1000
         // clusters that is 1001, and this would store 1005.
         i.Store32(uint64_t{l.fatOffset} * l.bytesPerSector + 4 * l.bitmapCluster,
                   l.clusterCount + 5);
       }},
  };
  // Each case formats its own image, so one damage cannot hide behind another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    test::TempDir dir;
    const std::string image = dir.File("r.img");
    ASSERT_TRUE(test::MakeSparseFile(image, bytes));
    exfat::VolumeLayout layout;
    {
      test::ImageDevice storage(image);
      test::FakeDisk disk(&storage, bytes / 512, 512);
      CExfatFormat f;
      ExfatFormatOptions o;
      // The bitmap length case depends on this label: its entry takes the first 32 bytes of the
      // root directory.
      o.label = "READ";
      ASSERT_EQ(f.Format(&disk, 0, bytes / 512, o), 0);
      // Copied out because the formatter ends with this block, while the edits and expected
      // figures still need the layout.
      layout = f.Layout();
    }
    ImageBytes edit(image);
    c.apply(edit, layout);
    const VolumeBytes volume(edit.fd(), false, 0, bytes, bytes);
    VolumeSpace space;
    EXPECT_EQ(ReadExfatVolumeSpace(volume, &space), c.figures);
    if (c.figures) {
      EXPECT_EQ(space.totalBytes, uint64_t{layout.clusterCount} * layout.ClusterBytes());
      EXPECT_EQ(space.freeBytes,
                uint64_t{layout.clusterCount - layout.usedClusters} * layout.ClusterBytes());
    }
    // A volume cut short of its length gives nothing either.
    const VolumeBytes shorter(edit.fd(), false, 0, bytes - 512, bytes);
    // The boot sector still claims 16777216 sectors but the range holds one fewer, so even the
    // undamaged volume must be refused.
    EXPECT_FALSE(ReadExfatVolumeSpace(shorter, &space));
  }
}

}  // namespace
}  // namespace zt
