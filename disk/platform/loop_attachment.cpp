/*
 * Gives a disk image a block device: it first looks for a loop device that already maps the image
 * from byte 0 and opens that, and otherwise binds the image to a free one. The descriptor kept in
 * the object is its hold on the device, and the partition calls use that descriptor and the path
 * stored beside it. Attach therefore comes first; a second Attach or the destructor drops the
 * earlier hold.
 */
#include "disk/platform/loop_attachment.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/diagnostics.h"
#include "disk/platform/kernel_partition_sync.h"
#include "disk/platform/mount_wait.h"
#include "disk/platform/real_path.h"
#include "disk/platform/sysfs_block.h"

namespace zt {

namespace {

// The loop device that already maps the whole image, or empty.
std::string FindLoopOf(const std::string& image) {
  for (const LoopBinding& b : ListLoopBindings()) {
    if (b.offsetBytes != 0) continue;
    // The reported backing file may be a name that no longer resolves, so its raw text is compared
    // as well. The image must already be in canonical form for either match.
    if (RealPath(b.backingFile) == image || b.backingFile == image) return "/dev/" + b.name;
  }
  return "";
}

// Sets up a free loop device over imageFd. 0 or errno.
int32_t ConfigureFreeLoop(int imageFd, bool readOnly, int32_t sectorSize, int* fdOut,
                          std::string* pathOut) {
  int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  if (control < 0) return errno;
  int32_t rc = EBUSY;
  // Another program may take the same free device between the query and the
  // set-up; then the set-up fails with EBUSY and the next free one is tried.
  for (int attempt = 0; attempt < 8 && rc == EBUSY; ++attempt) {
    int n = ioctl(control, LOOP_CTL_GET_FREE);
    if (n < 0) {
      rc = errno;
      break;
    }
    std::string path = "/dev/loop" + std::to_string(n);
    int fd = -1;
    // Only a missing node is worth waiting for: up to ten tries, 100 ms apart, about one second in
    // all. Any other error ends the loop at once.
    for (int i = 0; i < 10 && fd < 0; ++i) {
      fd = open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
      if (fd < 0 && errno == ENOENT)
        MountWait(100);  // the node is being created
      else if (fd < 0)
        break;
    }
    if (fd < 0) {
      rc = errno;
      break;
    }
    // LOOP_CONFIGURE takes the image, block size and flags in one call, so the device is not
    // visible half set up.
    loop_config config;
    memset(&config, 0, sizeof config);
    config.fd = static_cast<uint32_t>(imageFd);
    config.block_size = static_cast<uint32_t>(sectorSize);
    config.info.lo_flags = LO_FLAGS_AUTOCLEAR | (readOnly ? LO_FLAGS_READ_ONLY : 0);
    if (ioctl(fd, LOOP_CONFIGURE, &config) == 0) {
      rc = 0;
    } else if (errno == EINVAL || errno == ENOTTY) {
      // Kernels before 5.8 know only the three-step set-up.
      if (ioctl(fd, LOOP_SET_FD, imageFd) != 0) {
        rc = errno;
      } else {
        loop_info64 info;
        memset(&info, 0, sizeof info);
        info.lo_flags = LO_FLAGS_AUTOCLEAR | (readOnly ? LO_FLAGS_READ_ONLY : 0);
        ioctl(fd, LOOP_SET_STATUS64, &info);
        ioctl(fd, LOOP_SET_BLOCK_SIZE, static_cast<unsigned long>(sectorSize));
        rc = 0;
      }
    } else {
      rc = errno;
    }
    // On success the open descriptor passes to the caller; closing it here would let autoclear
    // detach the device before it is used.
    if (rc == 0) {
      *fdOut = fd;
      *pathOut = path;
    } else {
      close(fd);
    }
  }
  close(control);
  return rc;
}

}  // namespace

LoopAttachment::~LoopAttachment() { Release(); }

void LoopAttachment::Release() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  m_devicePath.clear();
}

int32_t LoopAttachment::Attach(const std::string& imagePath, int32_t sectorSize) {
  Release();
  const std::optional<std::string> resolved = RealPath(imagePath);
  if (!resolved) return errno ? errno : ENOENT;
  const std::string& image = *resolved;
  std::string existing = FindLoopOf(image);
  if (!existing.empty()) {
    m_fd = open(existing.c_str(), O_RDWR | O_CLOEXEC);
    // A device that cannot be opened for writing may still be readable, so read-only is the second
    // try.
    if (m_fd < 0) m_fd = open(existing.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd >= 0) {
      m_devicePath = existing;
      return 0;
    }
  }
  bool readOnly = false;
  int imageFd = open(image.c_str(), O_RDWR | O_CLOEXEC);
  // Only refusals to write lead to a read-only attachment; other errors, such as a missing file,
  // are returned.
  if (imageFd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    readOnly = true;
    imageFd = open(image.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (imageFd < 0) return errno;
  int32_t rc = ConfigureFreeLoop(imageFd, readOnly, sectorSize, &m_fd, &m_devicePath);
  close(imageFd);  // the loop device holds its own reference
  Diag("loop set-up of %s: %s (%d)", image.c_str(), m_devicePath.c_str(), rc);
  return rc;
}

int32_t LoopAttachment::SyncPartitions(const std::vector<PartitionLayoutRecord>& records,
                                       int32_t bytesPerSector) {
  if (m_fd < 0) return EBADF;
  std::vector<std::string> problems;
  // One try per node: the caller's lookup loop does the waiting.
  const uint32_t rc =
      SyncKernelPartitions(m_fd, KernelSpecsFromLayout(records, bytesPerSector), &problems, 1);
  for (const std::string& p : problems) Diag("%s: %s", m_devicePath.c_str(), p.c_str());
  return static_cast<int32_t>(rc);
}

std::string LoopAttachment::PartitionNode(int32_t number) const {
  // For /dev/loop3 the last slash is at index 4, so the base is "loop3". With an empty path rfind
  // gives npos, and adding one wraps to 0, which yields an empty base.
  const std::string base = m_devicePath.substr(m_devicePath.rfind('/') + 1);
  return "/dev/" + PartitionNodeName(base, number);
}

}  // namespace zt
