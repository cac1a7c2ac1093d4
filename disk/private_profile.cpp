/*
 * Reads and edits INI files by loading the whole file as lines, changing lines in memory and
 * writing them all out again. Public calls load afresh, so no state is kept between them.
 * FindSection narrows a lookup to a line range, and KeyOf picks the key lines within it. Edits end
 * in SaveProfile, which renames a finished temporary file over the old one; a load error stops an
 * edit before that, leaving the file as it was.
 */
#include "disk/private_profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace zt {

namespace {

// One INI file held as its lines, without their line endings.
struct ProfileText {
  std::vector<std::string> lines;
  // One ending serves all lines on save; LoadProfile switches it when the text holds a CRLF.
  std::string eol = "\n";
  // False when the last line read had no ending, so a save does not add one.
  bool finalEol = true;
};

std::string Trim(const std::string& s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// The length test comes first, so "Disk" does not match "Disk1".
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Returns 0, or errno when the file exists but cannot be read.
int32_t LoadProfile(const std::string& path, ProfileText* out) {
  struct stat st;
  // A missing file leaves *out empty and counts as success, which lets a write create the file.
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
  std::ifstream in(path, std::ios::binary);
  if (!in) return EACCES;
  std::ostringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  if (text.find("\r\n") != std::string::npos) out->eol = "\r\n";
  size_t pos = 0;
  // "a\nb" gives two lines and clears finalEol; "a\n" gives one line and leaves it set, with no
  // empty line after it.
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out->lines.push_back(line);
    if (nl == std::string::npos) {
      out->finalEol = false;
      break;
    }
    pos = nl + 1;
  }
  return 0;
}

int32_t SaveProfile(const std::string& path, const ProfileText& p,
                    ProfileFlush flush = ProfileFlush::kToMedium) {
  std::string text;
  for (size_t i = 0; i < p.lines.size(); ++i) {
    text += p.lines[i];
    if (i + 1 < p.lines.size() || p.finalEol) text += p.eol;
  }
  // The temporary file sits beside the target because rename cannot cross file systems.
  const std::string tmp = path + ".tmp-XXXXXX";
  // mkstemp overwrites the X's in place, so it needs a writable, NUL-terminated buffer.
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return errno;
  // Keep the permissions of the file being replaced; a new file gets the
  // usual 0644 under the process umask.
  struct stat st;
  mode_t mode = 0644;
  if (stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // umask can be read only by setting it, hence the second call that puts it back.
    mode_t mask = umask(0);
    umask(mask);
    mode &= ~mask;
  }
  // mkstemp creates the file readable by its owner alone, so the mode has to be set explicitly.
  fchmod(fd, mode);
  size_t done = 0;
  // write may take fewer bytes than asked; done marks where the next call resumes.
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so EIO stands in for it.
      int err = n < 0 ? errno : EIO;
      close(fd);
      unlink(name.data());
      return err;
    }
    done += static_cast<size_t>(n);
  }
  // The data must be flushed before the rename, or a crash could leave the new name on incomplete
  // contents. kAtomicOnly skips only the fsync; a close error still fails the save.
  if ((flush == ProfileFlush::kToMedium && fsync(fd) != 0) || close(fd) != 0) {
    int err = errno;
    unlink(name.data());
    return err;
  }
  if (rename(name.data(), path.c_str()) != 0) {
    int err = errno;
    unlink(name.data());
    return err;
  }
  return 0;
}

// The section name of a "[name]" line, or false for any other line.
bool SectionOf(const std::string& line, std::string* name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  *name = Trim(t.substr(1, close - 1));
  return true;
}

// The key of a "key=value" line (false for comments, blanks, sections).
bool KeyOf(const std::string& line, std::string* key, std::string* value) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '[') return false;
  size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(t.substr(0, eq));
  if (value) *value = Trim(t.substr(eq + 1));
  return true;
}

// Line range [begin, end) of the body of section; false when it is missing.
bool FindSection(const ProfileText& p, const std::string& section, size_t* begin, size_t* end) {
  std::string name;
  for (size_t i = 0; i < p.lines.size(); ++i) {
    if (!SectionOf(p.lines[i], &name) || !SameName(name, section)) continue;
    size_t j = i + 1;
    while (j < p.lines.size() && !SectionOf(p.lines[j], &name)) ++j;
    *begin = i + 1;
    *end = j;
    return true;
  }
  return false;
}

}  // namespace

std::string GetPrivateProfileString(const std::string& path, const std::string& section,
                                    const std::string& key, const std::string& defaultValue) {
  ProfileText p;
  size_t b = 0;
  size_t e = 0;
  // A read error also yields the default, so callers cannot tell it from a missing key.
  if (LoadProfile(path, &p) != 0 || !FindSection(p, section, &b, &e)) return defaultValue;
  std::string k;
  std::string v;
  for (size_t i = b; i < e; ++i) {
    if (KeyOf(p.lines[i], &k, &v) && SameName(k, key)) return v;
  }
  return defaultValue;
}

std::vector<std::string> GetPrivateProfileKeys(const std::string& path,
                                               const std::string& section) {
  std::vector<std::string> keys;
  ProfileText p;
  size_t b = 0;
  size_t e = 0;
  if (LoadProfile(path, &p) != 0 || !FindSection(p, section, &b, &e)) return keys;
  std::string k;
  for (size_t i = b; i < e; ++i) {
    if (KeyOf(p.lines[i], &k, nullptr)) keys.push_back(k);
  }
  return keys;
}

int32_t WritePrivateProfileString(const std::string& path, const std::string& section,
                                  const std::string& key, const std::string& value,
                                  ProfileFlush flush) {
  ProfileText p;
  if (int32_t rc = LoadProfile(path, &p)) return rc;
  const std::string line = key + "=" + value;
  size_t b = 0;
  size_t e = 0;
  if (!FindSection(p, section, &b, &e)) {
    p.lines.push_back("[" + section + "]");
    p.lines.push_back(line);
    // The appended lines end the file, so the last one gets a line ending even if the old text had
    // none.
    p.finalEol = true;
    return SaveProfile(path, p, flush);
  }
  std::string k;
  for (size_t i = b; i < e; ++i) {
    if (KeyOf(p.lines[i], &k, nullptr) && SameName(k, key)) {
      p.lines[i] = k + "=" + value;  // the key keeps its spelling in the file
      return SaveProfile(path, p, flush);
    }
  }
  // After the section's last key, before the blank lines that separate it
  // from the next section.
  size_t at = e;
  while (at > b && Trim(p.lines[at - 1]).empty()) --at;
  p.lines.insert(p.lines.begin() + static_cast<std::ptrdiff_t>(at), line);
  // The insertion has already grown lines, so this holds only when the new line is the last.
  if (at == p.lines.size() - 1) p.finalEol = true;
  return SaveProfile(path, p, flush);
}

int32_t DeletePrivateProfileKey(const std::string& path, const std::string& section,
                                const std::string& key) {
  ProfileText p;
  if (int32_t rc = LoadProfile(path, &p)) return rc;
  size_t b = 0;
  size_t e = 0;
  if (!FindSection(p, section, &b, &e)) return 0;
  std::string k;
  bool changed = false;
  // Going backwards keeps the indices still to be visited valid after an erase, without adjusting
  // e.
  for (size_t i = e; i > b; --i) {
    if (KeyOf(p.lines[i - 1], &k, nullptr) && SameName(k, key)) {
      p.lines.erase(p.lines.begin() + static_cast<std::ptrdiff_t>(i - 1));
      changed = true;
    }
  }
  // With nothing removed the file is not rewritten.
  return changed ? SaveProfile(path, p) : 0;
}

}  // namespace zt
