// `list --json` carries its text fields without the blanks that pad them
// for the text columns or on the disk; the text listing keeps its columns.
#include <gtest/gtest.h>

#include "tests/cli/cli_runner.h"

namespace zt {
namespace {

using testing::CliWorld;

TEST(ListJson, TextFieldsCarryNoStrayBlanks) {
  if (access(testing::CliPath().c_str(), X_OK) != 0) GTEST_SKIP() << "diskformatter-cli not built";
  CliWorld world;
  const std::string img =
      world.Image("json.img", 128, "label: dos\nstart=2048, size=81920, type=7\n");
  const std::string missing = world.dir.File("missing.img");
  const std::string ntfs =
      world.Image("ntfs.img", 64, "label: dos\nstart=2048, size=40960, type=7\n");
  ASSERT_EQ(world.Run({img}, {"format", "1:0", "--fs", "FAT32", "--label", "DATA"}).rc, 0);
  // An NTFS label is stored as given, blanks included.
  ASSERT_EQ(world.Run({ntfs}, {"format", "1:0", "--fs", "NTFS", "--label", "  Win"}).rc, 0);
  auto list = world.Run({img, ntfs, missing}, {"list", "--json"});
  ASSERT_EQ(list.rc, 0) << list.err;

  // Every string of the document except the paths, with its key, and the
  // two that matter most on their own.
  static const char* kScript =
      "import json,sys\n"
      "d=json.load(sys.stdin)\n"
      "def walk(v,key):\n"
      "  if isinstance(v,dict):\n"
      "    for k,x in v.items(): walk(x,k)\n"
      "  elif isinstance(v,list):\n"
      "    for x in v: walk(x,key)\n"
      "  elif isinstance(v,str) and key!='path' and v!=v.strip(' '):\n"
      "    print('BLANK',key,repr(v))\n"
      "walk(d,'')\n"
      "items=d['disks'][0]['items']\n"
      "print('GAP',repr([i['file_system'] for i in items if i['free']]))\n"
      "print('LABEL',repr([i['label'] for i in items if not i['free']]))\n"
      "print('NTFS',repr(d['disks'][1]['items'][0]['label']))\n"
      "print('SKIPPED',len(d['skipped']))\n";
  std::string out;
  ASSERT_EQ(test::RunTool({"python3", "-c", kScript}, list.out, &out), 0) << list.out;
  EXPECT_EQ(out.find("BLANK"), std::string::npos) << out;
  EXPECT_NE(out.find("GAP ['Unallocated']\n"), std::string::npos) << out;
  EXPECT_NE(out.find("LABEL ['DATA']\n"), std::string::npos) << out;
  EXPECT_NE(out.find("NTFS 'Win'\n"), std::string::npos) << out;
  EXPECT_NE(out.find("SKIPPED 1\n"), std::string::npos) << out;

  // The text listing keeps "Unallocated " in its column.
  auto text = world.Run({img}, {"list"});
  EXPECT_NE(text.out.find("  Unallocated  "), std::string::npos) << text.out;
}

}  // namespace
}  // namespace zt
