// Text found on a disk is only displayed: a label that reads like a shell
// command or a path is listed as it is, carried into a new format as a
// label, and never becomes a file, a folder, a mount or a command.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

#include "tests/cli/cli_runner.h"

namespace zt {
namespace {

using testing::CliWorld;

// Every name under dir, recursively, relative to it.
void Names(const std::string& dir, const std::string& prefix, std::set<std::string>* out) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    out->insert(prefix + name);
    if (e->d_type == DT_DIR) Names(dir + "/" + name, prefix + name + "/", out);
  }
  closedir(d);
}

TEST(DiskText, ALabelIsNeverAPathOrACommand) {
  if (access(testing::CliPath().c_str(), X_OK) != 0) GTEST_SKIP() << "diskformatter-cli not built";
  CliWorld world;
  const std::string img =
      world.Image("text.img", 64, "label: dos\nstart=2048, size=40960, type=7\n");
  const std::string label = "$(touch p);";  // eleven characters: stored whole
  ASSERT_EQ(world.Run({img}, {"format", "1:0", "--fs", "NTFS", "--label", label}).rc, 0);
  std::set<std::string> before;
  Names(world.dir.path(), "", &before);

  // The programs run in the test's folder, where a command built from the
  // label would leave its file.
  const std::string cwd = world.dir.path();
  auto inDir = [&](const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"env", "-C", cwd, testing::CliPath(), "--disk", img};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string out, err;
    const int rc = test::RunTool(argv, "", &out, &err);
    return std::make_pair(rc, out + err);
  };
  auto list = inDir({"list", "--json"});
  EXPECT_EQ(list.first, 0) << list.second;
  EXPECT_NE(list.second.find("\"label\":\"$(touch p);\""), std::string::npos) << list.second;
  EXPECT_EQ(inDir({"list"}).first, 0);
  // Formatted again without --label: the volume keeps its label as text.
  auto format = inDir({"format", "1:0", "--fs", "NTFS"});
  EXPECT_EQ(format.first, 0) << format.second;
  auto create = inDir({"create", "1:1", "--size-mb", "8", "--type", "logical", "--fs", "NTFS",
                       "--label", label, "--letter", "none"});
  EXPECT_EQ(create.first, 0) << create.second;
  list = inDir({"list", "--json"});
  EXPECT_NE(list.second.find("\"label\":\"$(touch p);\""), std::string::npos) << list.second;

  std::set<std::string> after;
  Names(world.dir.path(), "", &after);
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace zt
