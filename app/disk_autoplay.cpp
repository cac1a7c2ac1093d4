#include "app/disk_autoplay.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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
    Diag("DiskAutoPlay::OpenKey failed, Last Error Code %d (%s, %d)", ENOENT, __FILE__, __LINE__);
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  int fd = ec ? -1 : open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    Diag("DiskAutoPlay::OpenKey failed, Last Error Code %d (%s, %d)", ec ? ec.value() : errno,
         __FILE__, __LINE__);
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
    Diag("DiskAutoPlay::%s failed, Last Error Code %d (%s, %d)", what, rc, __FILE__, __LINE__);
    return false;
  }
  m_nState = state;
  m_bKeep = keep;
  return true;
}

bool DiskAutoPlay::Disable(bool keep) { return Write("1", "Disable", 1, keep); }

bool DiskAutoPlay::Enable(bool keep) { return Write("0", "Enable", 2, keep); }

}  // namespace zt
