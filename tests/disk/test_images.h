// Scratch images for the disk tests: a private temporary directory, sparse
// image files in it, and a way to run the external tools we check against.
// Everything made here is removed when the fixture object goes away.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zt::test {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // A sparse file of bytes size (zeros) at path()/name; returns its path.
  std::string MakeImage(const std::string& name, uint64_t bytes) const;

 private:
  std::string path_;
};

// Runs a shell command line (only with arguments the test made itself);
// the exit status, with stdout+stderr in output when given.
int Shell(const std::string& command, std::string* output = nullptr);
bool HaveTool(const std::string& name);

std::vector<uint8_t> ReadBytes(const std::string& path, uint64_t offset, size_t count);
void WriteBytes(const std::string& path, uint64_t offset, const std::vector<uint8_t>& bytes);
// sha256sum of the whole file.
std::string Checksum(const std::string& path);

// Makes the disk source exactly these specs and refreshes nothing.
void UseDrives(const std::vector<std::string>& specs);

}  // namespace zt::test
