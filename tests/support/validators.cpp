/*
 * Runs outside programs on an image and turns their exit status and text into results a test can
 * compare. Sfdisk output is parsed line by line into ToolPartition records. The FAT and NTFS
 * checks take a whole file, so a volume inside a disk image is first copied out with
 * ExtractVolume, which turns sectors into bytes for ExtractRegion.
 */
#include "tests/support/validators.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "tests/support/run_tool.h"

namespace zt::test {

namespace {

// Finds the first "key=", skips the padding after it and reads digits up to the first other
// character, so "start=        2048, size=" gives 2048. A missing key gives 0 with *found false,
// which tells it apart from a real 0.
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
    // A partition line names the image, its number, " : " and the fields.
    const size_t colon = line.find(" : ");
    // Header lines such as "label: dos" do not begin with the image name and are passed over.
    if (colon == std::string::npos || line.compare(0, image.size(), image) != 0) continue;
    ToolPartition p;
    // The number follows the name directly: for image "d.img", "d.img5 : start=" gives 5.
    p.number = std::atoi(line.c_str() + image.size());
    bool ok1, ok2, ok3;
    p.start = FieldValue(line, "start", false, &ok1);
    p.size = FieldValue(line, "size", false, &ok2);
    p.type = static_cast<uint8_t>(FieldValue(line, "type", true, &ok3));
    p.boot = line.find("bootable") != std::string::npos;
    // One partition line lacking a field fails the whole dump; the records read before it stay in
    // *out.
    if (!(ok1 && ok2 && ok3)) return false;
    out->push_back(p);
  }
  return true;
}

std::vector<ToolPartition> SfdiskDump(const std::string& image) {
  std::vector<ToolPartition> parts;
  if (!SfdiskDump(image, &parts)) parts.clear();
  return parts;
}

bool SfdiskWrite(const std::string& image, const std::string& script) {
  std::string ignored;
  return RunTool({"sfdisk", "-q", "--no-reread", "--no-tell-kernel", image}, script, &ignored) == 0;
}

bool ExtractRegion(const std::string& src, uint64_t offset, uint64_t length,
                   const std::string& dst) {
  int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = open(dst.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) {
    close(in);
    return false;
  }
  // Setting the length first makes the file one hole, so ranges that are not written below read as
  // zeros and a hole at the end still counts in the length.
  bool ok = ftruncate(out, static_cast<off_t>(length)) == 0;
  // Copy only the data extents of the source.
  off_t pos = static_cast<off_t>(offset);
  const off_t end = static_cast<off_t>(offset + length);
  std::vector<char> buf(1 << 20);
  while (ok && pos < end) {
    off_t data = lseek(in, pos, SEEK_DATA);
    // SEEK_DATA fails when no data follows pos. The rest is then a hole, which is not an error, so
    // ok stays true.
    if (data < 0 || data >= end) break;
    off_t hole = lseek(in, data, SEEK_HOLE);
    // An extent may run past the region; the copy stops at its end.
    if (hole < 0 || hole > end) hole = end;
    for (off_t at = data; ok && at < hole;) {
      const size_t want = static_cast<size_t>(std::min<off_t>(hole - at, buf.size()));
      const ssize_t n = pread(in, buf.data(), want, at);
      // A read of 0 bytes inside a data extent means the source ended early, and counts as
      // failure.
      if (n <= 0) {
        ok = false;
        break;
      }
      // Positions shift by offset: with offset 1048576, source byte 1049088 lands at 512.
      ok = pwrite(out, buf.data(), static_cast<size_t>(n), at - static_cast<off_t>(offset)) == n;
      at += n;
    }
    pos = hole;
  }
  close(in);
  close(out);
  return ok;
}

bool ExtractVolume(const std::string& image, uint64_t start, uint64_t count, int bytesPerSector,
                   const std::string& dst) {
  const uint64_t bps = static_cast<uint64_t>(bytesPerSector);
  return ExtractRegion(image, start * bps, count * bps, dst);
}

bool FsckFatClean(const std::string& image, std::string* report) {
  std::string output;
  const int rc = RunToolMerged({"fsck.fat", "-n", "-v", image}, &output);
  if (report != nullptr) *report = output;
  // A clean exit status is needed but not enough; the text is searched as well.
  if (rc != 0) return false;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find("warning") != std::string::npos || lower.find("error") != std::string::npos ||
        lower.find("differ") != std::string::npos) {
      return false;
    }
  }
  return true;
}

int CheckFat(const std::string& volume, std::string* report) {
  std::string out, err;
  const int rc = RunTool({"fsck.fat", "-n", volume}, "", &out, &err);
  *report = out + err;
  return rc;
}

int CheckNtfs(const std::string& volume, std::string* report) {
  std::string out, err;
  int rc = RunTool({"ntfsfix", "-n", volume}, "", &out, &err);
  *report = out + err;
  // ntfsinfo runs when ntfsfix has passed, so after a failure the report holds the words of
  // ntfsfix alone.
  if (rc != 0) return rc;
  rc = RunTool({"ntfsinfo", "-m", volume}, "", &out, &err);
  *report += out + err;
  return rc;
}

bool HaveNtfsTools() {
  // Looks at fixed paths under /usr/bin, not along $PATH, and wants all three programs.
  return access("/usr/bin/ntfsinfo", X_OK) == 0 && access("/usr/bin/ntfsls", X_OK) == 0 &&
         access("/usr/bin/ntfsfix", X_OK) == 0;
}

}  // namespace zt::test
