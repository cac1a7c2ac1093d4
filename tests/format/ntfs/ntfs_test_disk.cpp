/*
 * Backs a sector device with a sparse file, so that writes to it can be recorded, made to fail and
 * examined afterwards by outside programs. MakeSparseImage has to run before an ImageStorage is
 * built, since the constructor opens an existing file and does not create one; ok() tells whether
 * that worked. Writes and zeroings share one transfer log and one failure limit, while reads are
 * only counted.
 */
#include "tests/format/ntfs/ntfs_test_disk.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace zt::ntfs_test {

ScratchDir::ScratchDir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/zt-ntfs-XXXXXX";
  // mkdtemp fills in the X's inside templ itself. If it fails, path_ stays empty and the
  // destructor removes nothing.
  if (char* p = mkdtemp(templ.data())) path_ = p;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

bool MakeSparseImage(const std::string& path, uint64_t bytes) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = ftruncate(fd, static_cast<off_t>(bytes)) == 0;
  close(fd);
  return ok;
}

ImageStorage::ImageStorage(const std::string& path) {
  fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC);
}

ImageStorage::~ImageStorage() {
  if (fd_ >= 0) close(fd_);
}

uint32_t ImageStorage::WriteSectors(const void* buffer, uint64_t firstSector, int32_t sectorCount,
                                    int32_t bytesPerSector) {
  ++writeCalls;
  if (sectorCount <= 0) return 0;
  transfers.push_back({firstSector, static_cast<uint64_t>(sectorCount), false});
  // The limit is compared with the end of the request, and a request that crosses it writes
  // nothing at all. With failFrom 100, sectors 96 to 99 go through, while five sectors from 96
  // fail. The transfer is logged before this test, so refused ones show up too.
  if (firstSector + static_cast<uint64_t>(sectorCount) > failFrom) return EIO;
  const auto* p = static_cast<const uint8_t*>(buffer);
  uint64_t left = static_cast<uint64_t>(sectorCount) * bytesPerSector;
  off_t at = static_cast<off_t>(firstSector * bytesPerSector);
  while (left > 0) {
    ssize_t n = pwrite(fd_, p, left, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    p += n, at += n, left -= static_cast<uint64_t>(n);
    bytesWritten += static_cast<uint64_t>(n);
  }
  return 0;
}

uint32_t ImageStorage::ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                                   int32_t bytesPerSector) {
  ++readCalls;
  auto* p = static_cast<uint8_t*>(buffer);
  uint64_t left = static_cast<uint64_t>(sectorCount) * bytesPerSector;
  off_t at = static_cast<off_t>(firstSector * bytesPerSector);
  while (left > 0) {
    ssize_t n = pread(fd_, p, left, at);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 bytes means the end of the image; errno is not set then, hence EIO.
    if (n <= 0) return n < 0 ? errno : EIO;
    p += n, at += n, left -= static_cast<uint64_t>(n);
  }
  return 0;
}

uint32_t ImageStorage::ZeroSectors(uint64_t firstSector, uint64_t sectorCount,
                                   int32_t bytesPerSector) {
  ++zeroCalls;
  if (sectorCount == 0) return 0;
  transfers.push_back({firstSector, sectorCount, true});
  if (firstSector + sectorCount > failFrom) return EIO;
  // A punched hole reads back as zeros. Where the file system cannot punch one, the base class
  // does the zeroing.
  if (fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                static_cast<off_t>(firstSector * bytesPerSector),
                static_cast<off_t>(sectorCount * bytesPerSector)) == 0)
    return 0;
  return IDeviceOperateInterface::ZeroSectors(firstSector, sectorCount, bytesPerSector);
}

int RunTool(const std::vector<std::string>& argv, std::string* output) {
  int pipefd[2];
  if (pipe2(pipefd, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid < 0) {
    close(pipefd[0]);
    close(pipefd[1]);
    return -1;
  }
  if (pid == 0) {
    // The copies dup2 makes are not close-on-exec, so they survive execvp while both original pipe
    // ends close.
    dup2(pipefd[1], 1);
    dup2(pipefd[1], 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  // With this end still open here, read would never see end of file and the loop below would hang.
  close(pipefd[1]);
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = read(pipefd[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(pipefd[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (output) *output = out;
  // A program that execvp cannot start shows up here as 127; death by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string FindTool(const std::string& name) {
  for (const char* dir : {"/usr/bin/", "/usr/sbin/", "/sbin/", "/bin/"}) {
    const std::string path = dir + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

bool HaveNtfsTools() {
  return access("/usr/bin/ntfsinfo", X_OK) == 0 && access("/usr/bin/ntfsls", X_OK) == 0 &&
         access("/usr/bin/ntfsfix", X_OK) == 0;
}

}  // namespace zt::ntfs_test
