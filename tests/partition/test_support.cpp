#include "tests/partition/test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "partition/mbr_layout.h"
#include "partition/mbr_table_reader.h"
#include "partition/mbr_table_writer.h"

namespace zt::test {

uint32_t MemoryDisk::WriteSectors(const void* buffer, uint64_t firstSector, int32_t sectorCount,
                                  int32_t bytesPerSector) {
  ++writeCalls_;
  if (failWrites_ != 0) return failWrites_;
  if (bytesPerSector != bps_ || sectorCount < 0) return EINVAL;
  if (firstSector + static_cast<uint64_t>(sectorCount) > total_) return EIO;
  const auto* p = static_cast<const uint8_t*>(buffer);
  for (int32_t i = 0; i < sectorCount; ++i) {
    sectors_[firstSector + i].assign(p + static_cast<size_t>(i) * bps_,
                                     p + static_cast<size_t>(i + 1) * bps_);
  }
  return 0;
}

uint32_t MemoryDisk::ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                                 int32_t bytesPerSector) {
  if (bytesPerSector != bps_ || sectorCount < 0) return EINVAL;
  if (firstSector + static_cast<uint64_t>(sectorCount) > total_) return EIO;
  auto* p = static_cast<uint8_t*>(buffer);
  for (int32_t i = 0; i < sectorCount; ++i) {
    std::vector<uint8_t> s = Peek(firstSector + i);
    std::memcpy(p + static_cast<size_t>(i) * bps_, s.data(), bps_);
  }
  return 0;
}

void MemoryDisk::Poke(uint64_t sector, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> s = Peek(sector);
  std::memcpy(s.data(), bytes.data(), std::min(bytes.size(), s.size()));
  sectors_[sector] = s;
}

std::vector<uint8_t> MemoryDisk::Peek(uint64_t sector) const {
  auto it = sectors_.find(sector);
  if (it == sectors_.end()) return std::vector<uint8_t>(static_cast<size_t>(bps_), 0);
  return it->second;
}

uint64_t MemoryDisk::Checksum() const {
  uint64_t h = 1469598103934665603ull;  // FNV-1a over (sector, bytes)
  for (const auto& [n, bytes] : sectors_) {
    for (int i = 0; i < 8; ++i) h = (h ^ ((n >> (8 * i)) & 0xFF)) * 1099511628211ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  }
  return h;
}

FileDisk::FileDisk(const std::string& path) { fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC); }

FileDisk::~FileDisk() {
  if (fd_ >= 0) ::close(fd_);
}

uint32_t FileDisk::WriteSectors(const void* buffer, uint64_t firstSector, int32_t sectorCount,
                                int32_t bytesPerSector) {
  if (fd_ < 0) return EBADF;
  const size_t n = static_cast<size_t>(sectorCount) * bytesPerSector;
  const ssize_t w = ::pwrite(fd_, buffer, n, static_cast<off_t>(firstSector * bytesPerSector));
  if (w < 0) return errno;
  return static_cast<size_t>(w) == n ? 0 : EIO;
}

uint32_t FileDisk::ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                               int32_t bytesPerSector) {
  if (fd_ < 0) return EBADF;
  const size_t n = static_cast<size_t>(sectorCount) * bytesPerSector;
  const ssize_t r = ::pread(fd_, buffer, n, static_cast<off_t>(firstSector * bytesPerSector));
  if (r < 0) return errno;
  return static_cast<size_t>(r) == n ? 0 : EIO;
}

int32_t FakeDiskItem::ListPartitions(std::vector<PartitionLayoutRecord>& out) {
  return ReadMbrLayout(*device_, entry.bps, entry.total, out, nullptr);
}

int32_t FakeDiskItem::WritePartitionLayout(std::vector<PartitionLayoutRecord> records) {
  written.push_back(records);
  MbrDiskFacts facts;
  facts.bytesPerSector = entry.bps;
  facts.totalSectors = entry.total;
  facts.diskSignature = signature;
  facts.heads = entry.heads;
  facts.sectorsPerTrack = entry.sectorsPerTrack;
  return WriteMbrLayout(*device_, facts, records);
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zt-partition-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) != nullptr) path_ = buf.data();
}

TempDir::~TempDir() {
  if (!path_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
}

void MakeSparseFile(const std::string& path, uint64_t bytes) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (::ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    ::close(fd);
    return;
  }
  ::close(fd);
}

int RunTool(const std::vector<std::string>& argv, const std::string& input, std::string* out) {
  int inPipe[2];
  int outPipe[2];
  if (::pipe2(inPipe, O_CLOEXEC) != 0) return -1;
  if (::pipe2(outPipe, O_CLOEXEC) != 0) {
    ::close(inPipe[0]);
    ::close(inPipe[1]);
    return -1;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(inPipe[0], 0);
    ::dup2(outPipe[1], 1);
    int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) ::dup2(devnull, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::setenv("LC_ALL", "C", 1);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(inPipe[0]);
  ::close(outPipe[1]);
  if (pid < 0) {
    ::close(inPipe[1]);
    ::close(outPipe[0]);
    return -1;
  }
  size_t off = 0;
  while (off < input.size()) {
    ssize_t w = ::write(inPipe[1], input.data() + off, input.size() - off);
    if (w <= 0) break;
    off += static_cast<size_t>(w);
  }
  ::close(inPipe[1]);
  std::string text;
  char buf[4096];
  ssize_t r;
  while ((r = ::read(outPipe[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(r));
  ::close(outPipe[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (out != nullptr) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ToolAvailable(const std::string& name) {
  for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"}) {
    if (::access((std::string(dir) + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

namespace {

uint64_t FieldValue(const std::string& line, const std::string& key, bool hex, bool* found) {
  const size_t at = line.find(key + "=");
  if (at == std::string::npos) {
    *found = false;
    return 0;
  }
  size_t p = at + key.size() + 1;
  while (p < line.size() && line[p] == ' ') ++p;
  *found = true;
  return std::strtoull(line.c_str() + p, nullptr, hex ? 16 : 10);
}

}  // namespace

bool SfdiskDump(const std::string& image, std::vector<ToolPartition>* out) {
  out->clear();
  std::string text;
  if (RunTool({"sfdisk", "-d", image}, "", &text) != 0) return false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t colon = line.find(" : ");
    if (colon == std::string::npos || line.compare(0, image.size(), image) != 0) continue;
    ToolPartition p;
    p.number = std::atoi(line.c_str() + image.size());
    bool ok1, ok2, ok3;
    p.start = FieldValue(line, "start", false, &ok1);
    p.size = FieldValue(line, "size", false, &ok2);
    p.type = static_cast<uint8_t>(FieldValue(line, "type", true, &ok3));
    p.boot = line.find("bootable") != std::string::npos;
    if (!(ok1 && ok2 && ok3)) return false;
    out->push_back(p);
  }
  return true;
}

bool FdiskList4096(const std::string& image, std::vector<ToolPartition>* out) {
  out->clear();
  std::string text;
  if (RunTool({"fdisk", "-b", "4096", "-l", "-o", "Device,Start,Sectors,Id,Boot", image}, "",
              &text) != 0) {
    return false;
  }
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.compare(0, image.size(), image) != 0 || line.size() <= image.size()) continue;
    std::istringstream fields(line.substr(image.size()));
    ToolPartition p;
    std::string id, boot;
    if (!(fields >> p.number >> p.start >> p.size >> id)) continue;
    p.type = static_cast<uint8_t>(std::strtoul(id.c_str(), nullptr, 16));
    fields >> boot;
    p.boot = boot == "*";
    out->push_back(p);
  }
  return true;
}

bool SfdiskWrite(const std::string& image, const std::string& script) {
  std::string ignored;
  return RunTool({"sfdisk", "-q", "--no-reread", "--no-tell-kernel", image}, script, &ignored) == 0;
}

uint64_t FileChecksum(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  uint64_t h = 1469598103934665603ull;
  std::vector<uint8_t> buf(1 << 20);
  ssize_t r;
  while ((r = ::read(fd, buf.data(), buf.size())) > 0) {
    for (ssize_t i = 0; i < r; ++i) h = (h ^ buf[i]) * 1099511628211ull;
  }
  ::close(fd);
  return h;
}

bool CopyInto(const std::string& from, const std::string& to, uint64_t byteOffset) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  int outFd = ::open(to.c_str(), O_WRONLY | O_CLOEXEC);
  bool ok = in >= 0 && outFd >= 0;
  std::vector<char> buf(1 << 20);
  uint64_t off = 0;
  while (ok) {
    ssize_t r = ::pread(in, buf.data(), buf.size(), static_cast<off_t>(off));
    if (r < 0) ok = false;
    if (r <= 0) break;
    // Runs of zeros stay holes in the sparse target.
    bool zero = true;
    for (ssize_t i = 0; i < r && zero; ++i) zero = buf[i] == 0;
    if (!zero && ::pwrite(outFd, buf.data(), static_cast<size_t>(r),
                          static_cast<off_t>(byteOffset + off)) != r) {
      ok = false;
    }
    off += static_cast<uint64_t>(r);
  }
  if (in >= 0) ::close(in);
  if (outFd >= 0) ::close(outFd);
  return ok;
}

std::vector<uint8_t> TableSector(const std::vector<RawEntry>& entries, int32_t bytesPerSector) {
  std::vector<uint8_t> s(static_cast<size_t>(bytesPerSector), 0);
  for (size_t i = 0; i < entries.size() && i < 4; ++i) {
    MbrEntry e;
    e.bootIndicator = entries[i].boot;
    e.type = entries[i].type;
    e.startLba = entries[i].start;
    e.sectorCount = entries[i].count;
    EncodeMbrEntry(s.data(), static_cast<int>(i), e);
  }
  SetBootSignature(s.data());
  return s;
}

}  // namespace zt::test
