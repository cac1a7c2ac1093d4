/*
 * Creates a uniquely named directory and, on destruction, unmounts what lies below it before
 * deleting the tree. The mount table is read afresh in each round and once more before the
 * deletion, which a remaining mount prevents.
 */
#include "tests/support/temp_dir.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tests/support/sparse_file.h"

namespace zt::test {

namespace {

// Mount points strictly below dir, in the order the kernel lists them.
std::vector<std::string> MountsBelow(const std::string& dir) {
  std::vector<std::string> out;
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, majmin, root, target;
    fields >> id >> parent >> majmin >> root >> target;
    // The added slash leaves out dir itself and siblings sharing its prefix: for /tmp/a, /tmp/a/m
    // matches and /tmp/ab does not.
    if (target.rfind(dir + "/", 0) == 0) out.push_back(target);
  }
  return out;
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") + "/zt-test-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

TempDir::~TempDir() {
  if (m_path.empty()) return;
  // A busy mount gets up to 20 tries 100 ms apart, about two seconds.
  for (int attempt = 0; attempt < 20; ++attempt) {
    std::vector<std::string> mounts = MountsBelow(m_path);
    if (mounts.empty()) break;
    // Innermost first.
    for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) umount2(it->c_str(), 0);
    usleep(100000);
  }
  if (!MountsBelow(m_path).empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::MakeImage(const std::string& name, uint64_t bytes) const {
  std::string p = File(name);
  if (!MakeSparseFile(p, bytes)) throw std::runtime_error("cannot create " + p);
  return p;
}

}  // namespace zt::test
