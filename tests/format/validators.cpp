/*
 * Runs shell commands and keeps both their exit status and their text, and copies a byte range out
 * of a disk image into a file of its own. RunCommand is the base of HaveTool and FsckFatClean;
 * since its string goes through a shell, file names have to pass through Quote first.
 * ExtractRegion works on file descriptors and runs no command.
 */
#include "validators.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <vector>

namespace zt::test {

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), pipe)) > 0) result.output.append(buf, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool HaveTool(const std::string& name) {
  return RunCommand("command -v " + name + " >/dev/null").status == 0;
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      // A single quote cannot be escaped inside single quotes, so the string is closed, an escaped
      // quote added and the string reopened: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

bool FsckFatClean(const std::string& image, std::string* report) {
  CommandResult r = RunCommand("fsck.fat -n -v " + Quote(image));
  if (report != nullptr) *report = r.output;
  if (r.status != 0) return false;
  std::istringstream lines(r.output);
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

bool ExtractRegion(const std::string& src, uint64_t offset, uint64_t length,
                   const std::string& dst) {
  int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = open(dst.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) {
    close(in);
    return false;
  }
  bool ok = ftruncate(out, static_cast<off_t>(length)) == 0;
  // Copy only the data extents of the source; holes stay holes.
  off_t pos = static_cast<off_t>(offset);
  const off_t end = static_cast<off_t>(offset + length);
  std::vector<char> buf(1 << 20);
  while (ok && pos < end) {
    off_t data = lseek(in, pos, SEEK_DATA);
    // SEEK_DATA gives -1 when only a hole follows pos. The copy then ends as a success, because
    // ftruncate has already given dst its full length.
    if (data < 0 || data >= end) break;
    off_t hole = lseek(in, data, SEEK_HOLE);
    if (hole < 0 || hole > end) hole = end;
    for (off_t at = data; ok && at < hole;) {
      const size_t want = static_cast<size_t>(std::min<off_t>(hole - at, buf.size()));
      const ssize_t n = pread(in, buf.data(), want, at);
      if (n <= 0) {
        ok = false;
        break;
      }
      // Positions in dst count from the start of the region: with offset 1048576, source byte
      // 1052672 goes to 4096. A short write counts as a failure.
      ok = pwrite(out, buf.data(), static_cast<size_t>(n), at - static_cast<off_t>(offset)) == n;
      at += n;
    }
    pos = hole;
  }
  close(in);
  close(out);
  return ok;
}

}  // namespace zt::test
