/*
 * Gives tests a way to set and inspect image bytes through plain system calls, apart from the
 * storages under test, and to choose the drives the program sees.
 */
#include "tests/disk/test_images.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "disk/disk_source.h"
#include "partition/disk_manager.h"

namespace zt::test {

std::vector<uint8_t> ReadBytes(const std::string& path, uint64_t offset, size_t count) {
  std::vector<uint8_t> out(count);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  ssize_t got = pread(fd, out.data(), count, static_cast<off_t>(offset));
  ::close(fd);
  // Checked after the close, so throwing leaks no descriptor; a range past the end throws too.
  if (got != static_cast<ssize_t>(count)) throw std::runtime_error("short read " + path);
  return out;
}

// The file must exist, as O_CREAT is not given.
void WriteBytes(const std::string& path, uint64_t offset, const std::vector<uint8_t>& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  ssize_t put = pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
  ::close(fd);
  if (put != static_cast<ssize_t>(bytes.size())) throw std::runtime_error("short write " + path);
}

std::string Checksum(const std::string& path) {
  std::string out;
  Shell("sha256sum '" + path + "'", &out);
  // sha256sum prints 64 hex digits, then the file name.
  return out.substr(0, 64);
}

std::vector<DriveSpec> UseDrives(const std::vector<std::string>& driveSpecs) {
  std::vector<DriveSpec> drives;
  for (const std::string& s : driveSpecs) {
    DriveSpec d;
    std::string error;
    if (!DiskSource::ParseDrive(s, &d, &error)) throw std::runtime_error(error);
    drives.push_back(d);
  }
  // Reached only once every argument has parsed, so a bad one leaves the old source in place.
  DiskManager::SetSource(DiskSource::Named(drives));
  return drives;
}

}  // namespace zt::test
