#include "disk/platform/image_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/diagnostics.h"

namespace zt {

namespace {

// Writes and size changes (IN_MODIFY covers write, truncate and fallocate),
// metadata (mode, link count), and the file itself going away.
constexpr uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// In the folder: a file of that name made, removed or renamed to or from.
constexpr uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ImageWatch::ImageWatch() {
  m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (m_fd < 0) Diag("image watch: no inotify: %s", std::strerror(errno));
}

ImageWatch::~ImageWatch() {
  if (m_fd >= 0) close(m_fd);
}

void ImageWatch::Clear() {
  for (const auto& [wd, image] : m_files) inotify_rm_watch(m_fd, wd);
  for (const auto& [wd, folder] : m_folders) inotify_rm_watch(m_fd, wd);
  m_files.clear();
  m_folders.clear();
}

void ImageWatch::Watch(const std::vector<std::string>& imagePaths) {
  if (m_fd < 0) return;
  // A path watched before keeps its watch (inotify hands back the same
  // descriptor), so an event that waits from before stays readable as ours;
  // a file made anew under the name gets a watch of its own.
  if (imagePaths != m_images) Clear();
  m_images = imagePaths;
  for (const std::string& image : imagePaths) {
    const int wd = inotify_add_watch(m_fd, image.c_str(), kFileEvents);
    if (wd >= 0) m_files[wd] = image;
    const std::string folder = FolderOf(image);
    const int folderWd = inotify_add_watch(m_fd, folder.c_str(), kFolderEvents);
    if (folderWd >= 0) m_folders[folderWd] = folder;
  }
}

bool ImageWatch::ReadPending() {
  if (m_fd < 0) return false;
  bool changed = false;
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    const ssize_t n = read(m_fd, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if ((event->mask & IN_Q_OVERFLOW) != 0) {
        changed = true;
        continue;
      }
      if (m_files.count(event->wd) != 0) {
        changed = true;
        continue;
      }
      const auto folder = m_folders.find(event->wd);
      if (folder == m_folders.end() || event->len == 0) continue;
      const std::string name = event->name;
      const bool ours = std::any_of(m_images.begin(), m_images.end(), [&](const std::string& i) {
        return FolderOf(i) == folder->second && BaseNameOf(i) == name;
      });
      changed = changed || ours;
    }
  }
  return changed;
}

}  // namespace zt
