// The boot sector template: BPB constants, signature, and the hand-assembled
// boot program as a disassembler reads it (its jumps land where the
// listing says, and the message it prints sits where si points).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "base/byte_order.h"
#include "base/layout/ntfs_layout.h"
#include "format/ntfs/boot_sector.h"
#include "tests/support/fake_disk.h"
#include "tests/support/image_device.h"
#include "tests/support/run_tool.h"
#include "tests/support/sparse_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/validators.h"

namespace zt::ntfs {
namespace {

TEST(NtfsBootSector, TemplateAndFields) {
  Bytes t = BootSectorTemplate();
  ASSERT_EQ(t.size(), boot::kTemplateSize);
  EXPECT_EQ(t[0], 0xEB);
  EXPECT_EQ(t[1], 0x52);
  EXPECT_EQ(t[2], 0x90);
  EXPECT_EQ(std::memcmp(&t[3], "NTFS    ", 8), 0);
  EXPECT_EQ(LoadLE32(&t[0x24]), 0x00800080u);
  EXPECT_EQ(t[0x1FE], 0x55);
  EXPECT_EQ(t[0x1FF], 0xAA);
  for (size_t i = 512; i < t.size(); ++i) ASSERT_EQ(t[i], 0) << i;

  SetBootSectorFields(t.data(), {512, 8, 63, 255, 2048, 2097151, 3, 131071, -10, 1, 0x1234});
  EXPECT_EQ(LoadLE16(&t[0x0B]), 512);
  EXPECT_EQ(t[0x0D], 8);
  EXPECT_EQ(t[0x15], 0xF8);
  EXPECT_EQ(LoadLE16(&t[0x18]), 63);
  EXPECT_EQ(LoadLE16(&t[0x1A]), 255);
  EXPECT_EQ(LoadLE32(&t[0x1C]), 2048u);
  EXPECT_EQ(LoadLE64(&t[0x28]), 2097151u);
  EXPECT_EQ(LoadLE64(&t[0x30]), 3u);
  EXPECT_EQ(LoadLE64(&t[0x38]), 131071u);
  EXPECT_EQ(LoadLE32(&t[0x40]), 0xF6u);  // one signed byte, three zero bytes
  EXPECT_EQ(LoadLE32(&t[0x44]), 1u);
  EXPECT_EQ(LoadLE64(&t[0x48]), 0x1234u);
  EXPECT_EQ(LoadLE32(&t[0x50]), 0u);
}

TEST(NtfsBootSector, BootProgramDisassembles) {
  const std::string objdump = test::FindTool("objdump");
  if (objdump.empty()) GTEST_SKIP() << "objdump is not installed";
  const Bytes t = BootSectorTemplate();
  test::TempDir dir;
  const std::string bin = dir.File("boot.bin");
  std::ofstream(bin, std::ios::binary)
      .write(reinterpret_cast<const char*>(&t[boot::kBootCode]), 0x7A - boot::kBootCode);
  std::string out;
  ASSERT_EQ(test::RunToolMerged(
                {objdump, "-D", "-b", "binary", "-mi8086", "--adjust-vma=0x7c54", bin}, &out),
            0)
      << out;
  for (const char* line :
       {"mov    $0x7c00,%sp", "mov    $0x7c7a,%si", "je     0x7c71", "int    $0x10",
        "jmp    0x7c63", "int    $0x16", "int    $0x19", "jmp    0x7c77"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  // The message sits at 0x7C7A, NUL-terminated, inside the boot code area.
  EXPECT_EQ(std::strcmp(reinterpret_cast<const char*>(&t[0x7A]), kNotBootableMessage), 0);
  EXPECT_LT(0x7A + std::strlen(kNotBootableMessage), size_t{boot::kSignature});
}

}  // namespace
}  // namespace zt::ntfs
