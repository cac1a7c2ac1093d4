/*
 * Gives partition tests an outside view of a table, a file fingerprint, a file copy and a
 * hand-made table sector. The listing comes from running fdisk and parsing its text, while the
 * sector is built with the program's own encoder. The functions share no state.
 */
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

#include "base/layout/mbr_layout.h"
#include "disk/mbr_table_reader.h"
#include "disk/mbr_table_writer.h"

namespace zt::test {

bool FdiskList4096(const std::string& image, std::vector<ToolPartition>* out) {
  out->clear();
  std::string text;
  // Boot comes last because its column is blank for an inactive partition; anywhere earlier, the
  // blank would shift the fields read after it.
  if (RunTool({"fdisk", "-b", "4096", "-l", "-o", "Device,Start,Sectors,Id,Boot", image}, "",
              &text) != 0) {
    return false;
  }
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Partition rows start with the image path plus a number: for a.img, `a.img1 256 1000 83 *`
    // leaves `1 256 1000 83 *`, giving number 1, start 256 and type 0x83.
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
    // Skipped chunks advance too, so later ones keep their place: with byteOffset 4096, the chunk
    // after a full first one lands at 1048576 + 4096 = 1052672.
    off += static_cast<uint64_t>(r);
  }
  if (in >= 0) ::close(in);
  if (outFd >= 0) ::close(outFd);
  return ok;
}

std::vector<uint8_t> TableSector(const std::vector<RawEntry>& entries, int32_t bytesPerSector) {
  std::vector<uint8_t> s(static_cast<size_t>(bytesPerSector), 0);
  // Entries beyond the fourth are ignored, since an MBR has four slots.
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
