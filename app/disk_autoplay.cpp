#include "app/disk_autoplay.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/diagnostics.h"
#include "base/xdg_paths.h"
#include "disk/private_profile.h"

namespace zt {

namespace {
constexpr const char* kSection = "AutoplayHandlers";
constexpr const char* kValue = "DisableAutoplay";
}  // namespace

std::string SettingsFilePath() { return UserConfigFile("diskformatter/settings.ini"); }

DiskAutoPlay::DiskAutoPlay() { OpenKey(); }

DiskAutoPlay::~DiskAutoPlay() {
  if (!m_bKeep) {
    if (m_nState == 1)
      Enable(false);
    else if (m_nState == 2)
      Disable(false);
  }
  m_hKey.clear();
}

bool DiskAutoPlay::OpenKey() {
  const std::string path = SettingsFilePath();
  if (path.empty()) {
    Diag("autoplay: no settings folder (no home folder); the AutoPlay value is not kept");
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  int fd = ec ? -1 : open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    Diag("autoplay: cannot open the settings file %s: %s", path.c_str(),
         std::strerror(ec ? ec.value() : errno));
    return false;
  }
  close(fd);
  m_hKey = path;
  return true;
}

bool DiskAutoPlay::Write(const char* value, const char* what, int32_t state, bool keep) {
  if (m_hKey.empty()) return false;
  // A hint for desktop helpers, written twice by every run that changes a
  // disk: replaced atomically, but not waited for on the medium, so that
  // it never queues behind (or in front of) the flush of a formatted drive.
  // After a crash it may read as it was; the next run writes it again.
  if (int32_t rc =
          WritePrivateProfileString(m_hKey, kSection, kValue, value, ProfileFlush::kAtomicOnly)) {
    Diag("autoplay: %s in %s failed: %s", what, m_hKey.c_str(), std::strerror(rc));
    return false;
  }
  m_nState = state;
  m_bKeep = keep;
  return true;
}

bool DiskAutoPlay::Disable(bool keep) { return Write("1", "switching AutoPlay off", 1, keep); }

bool DiskAutoPlay::Enable(bool keep) { return Write("0", "switching AutoPlay on", 2, keep); }

}  // namespace zt
