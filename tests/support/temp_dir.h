// A private temporary directory for one test, made with mkdtemp under
// $TMPDIR (or /tmp) and removed with everything in it when the object goes.
// Any mount a test left below it is undone first, so that removing files can
// never reach into a mounted volume; when a mount cannot be undone the
// directory is left in place.
#pragma once

#include <cstdint>
#include <string>

namespace zt::test {

class TempDir {
 public:
  // Throws std::runtime_error when the directory cannot be made.
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }
  // A sparse file of bytes zeros at File(name); returns its path and throws
  // std::runtime_error when it cannot be made.
  std::string MakeImage(const std::string& name, uint64_t bytes) const;

 private:
  std::string m_path;
};

}  // namespace zt::test
