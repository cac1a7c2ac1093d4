// A temporary directory for one test (mkdtemp under $TMPDIR or /tmp),
// removed with everything in it when the object goes (after undoing any
// mount a test left under it).
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zt::testing {

class TempDir {
 public:
  TempDir() {
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zt-app-XXXXXX";
    char* made = mkdtemp(tmpl.data());
    path_ = made ? made : "";
  }
  ~TempDir() {
    if (path_.empty()) return;
    // A test may have mounted a volume under here; removing files through a
    // live mount would reach into that volume, so mounts go first and the
    // directory stays when one cannot be undone.
    for (int attempt = 0; attempt < 20; ++attempt) {
      std::vector<std::string> mounts = MountsBelow();
      if (mounts.empty()) break;
      for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) umount2(it->c_str(), 0);
      usleep(100000);
    }
    if (!MountsBelow().empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::vector<std::string> MountsBelow() const {
    std::vector<std::string> out;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string id, parent, majmin, root, target;
      fields >> id >> parent >> majmin >> root >> target;
      if (target.rfind(path_ + "/", 0) == 0) out.push_back(target);
    }
    return out;
  }

  std::string path_;
};

}  // namespace zt::testing
