/*
 * Finds resource bytes by name, in an open zip archive first, then under the base path, then at
 * the name as given. All calls share one process-wide State, reached through S(), so a change of
 * path or archive affects every later Load. Names pass through Normalize, which lets layouts use
 * either kind of slash.
 */
#include "ui/toolkit/gfx/resource_store.h"

#include <zip.h>

#include <fstream>
#include <sstream>

namespace zt {

namespace {

struct State {
  std::string path;
  std::string zipName;
  zip_t* zip = nullptr;
  // Discarding closes the archive without writing anything back.
  ~State() {
    if (zip) zip_discard(zip);
  }
};

State& S() {
  static State state;
  return state;
}

// Turns ".\img\a.png" into "img/a.png", the form used for entries inside a zip.
std::string Normalize(std::string_view name) {
  std::string n(name);
  for (char& c : n)
    if (c == '\\') c = '/';
  while (n.size() > 1 && n[0] == '.' && n[1] == '/') n.erase(0, 2);
  return n;
}

bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  bytes = ss.str();
  return true;
}

bool ReadZipEntry(zip_t* zip, const std::string& name, std::string& bytes) {
  zip_int64_t index = zip_name_locate(zip, name.c_str(), 0);
  // An exact match is preferred; ignoring case is only the second try.
  if (index < 0) index = zip_name_locate(zip, name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return false;
  zip_stat_t st;
  if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
      !(st.valid & ZIP_STAT_SIZE))
    return false;
  zip_file_t* f = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
  if (f == nullptr) return false;
  bytes.resize(static_cast<size_t>(st.size));
  zip_int64_t got = bytes.empty() ? 0 : zip_fread(f, bytes.data(), st.size);
  zip_fclose(f);
  // A short read counts as failure, though bytes has been resized by then; Load goes on to the
  // plain files.
  return got == static_cast<zip_int64_t>(st.size);
}

bool OpenZip(zip_source_t* src, const std::string& name) {
  zip_error_t err;
  zip_error_init(&err);
  zip_t* zip = zip_open_from_source(src, ZIP_RDONLY, &err);
  zip_error_fini(&err);
  if (zip == nullptr) {
    // libzip takes over the source only when the open succeeds, so on failure it is freed here.
    zip_source_free(src);
    return false;
  }
  // The old archive is dropped only once the new one is open, so a failed call leaves the current
  // one in use.
  if (S().zip) zip_discard(S().zip);
  S().zip = zip;
  S().zipName = name;
  return true;
}

}  // namespace

void ResourceStore::SetPath(std::string_view path) { S().path = Normalize(path); }

const std::string& ResourceStore::Path() { return S().path; }

bool ResourceStore::SetZipBuffer(const void* data, size_t size) {
  if (data == nullptr || size == 0) return false;
  zip_error_t err;
  zip_error_init(&err);
  // The 0 tells libzip not to free the data. It reads from the caller's buffer, which must stay
  // valid while this archive is in use.
  zip_source_t* src = zip_source_buffer_create(data, size, 0, &err);
  zip_error_fini(&err);
  if (src == nullptr) return false;
  return OpenZip(src, "membuffer");
}

bool ResourceStore::SetZipFile(std::string_view fileName) {
  std::string path = Normalize(fileName);
  // Path and name are joined as they are, so the path has to end in a slash: "res/" and "a.zip"
  // give "res/a.zip".
  if (!path.empty() && path[0] != '/') path = S().path + path;
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_file_create(path.c_str(), 0, -1, &err);
  zip_error_fini(&err);
  if (src == nullptr) return false;
  return OpenZip(src, std::string(fileName));
}

const std::string& ResourceStore::ZipName() { return S().zipName; }

bool ResourceStore::Load(std::string_view name, std::string& bytes) {
  if (name.empty()) return false;
  std::string n = Normalize(name);
  if (S().zip && ReadZipEntry(S().zip, n, bytes)) return true;
  // An absolute name skips the base path and is read directly below.
  if (n[0] != '/' && !S().path.empty() && ReadFile(S().path + n, bytes)) return true;
  return ReadFile(n, bytes);
}

void ResourceStore::Reset() {
  if (S().zip) zip_discard(S().zip);
  S().zip = nullptr;
  S().zipName.clear();
  S().path.clear();
}

}  // namespace zt
