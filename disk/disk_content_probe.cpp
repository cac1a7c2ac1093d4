#include "disk/disk_content_probe.h"

#include <blkid/blkid.h>

namespace zt {
namespace {

// One chain at a time: a conflict among file system signatures must not
// hide whether a partition table is there, which one safeprobe over both
// chains would do (it stops at the first ambivalent chain).
int SafeProbe(int fd, bool superblocks, DiskContent* out) {
  blkid_probe pr = blkid_new_probe();
  if (pr == nullptr) return -1;
  int rc = blkid_probe_set_device(pr, fd, 0, 0);
  if (rc == 0) {
    blkid_probe_enable_superblocks(pr, superblocks ? 1 : 0);
    blkid_probe_enable_topology(pr, 0);
    blkid_probe_enable_partitions(pr, superblocks ? 0 : 1);
    if (superblocks) {
      blkid_probe_set_superblocks_flags(pr, BLKID_SUBLKS_TYPE | BLKID_SUBLKS_USAGE);
    } else {
      blkid_probe_set_partitions_flags(pr, BLKID_PARTS_MAGIC);
    }
    rc = blkid_do_safeprobe(pr);
    if (rc == 0) {
      const char* value = nullptr;
      if (superblocks) {
        if (blkid_probe_lookup_value(pr, "TYPE", &value, nullptr) == 0 && value != nullptr)
          out->volumeType = value;
        if (blkid_probe_lookup_value(pr, "USAGE", &value, nullptr) == 0 && value != nullptr)
          out->volumeUsage = value;
        // A signature without a name still means "not blank".
        if (out->volumeType.empty()) out->volumeType = "unknown";
      } else {
        if (blkid_probe_lookup_value(pr, "PTTYPE", &value, nullptr) == 0 && value != nullptr)
          out->tableType = value;
        if (out->tableType.empty()) out->tableType = "unknown";
      }
    } else if (rc == -2) {
      if (superblocks) {
        out->volumeType = "ambivalent";
      } else {
        out->tableType = "ambivalent";
      }
      rc = 0;
    }
  }
  blkid_free_probe(pr);
  return rc;
}

}  // namespace

DiskContent ProbeDiskContent(int fd) {
  DiskContent content;
  if (SafeProbe(fd, false, &content) < 0) content.probeFailed = true;
  // A table found (an unnamed or ambivalent one included) already makes
  // the drive neither blank nor a volume at sector 0.
  if (!content.tableType.empty()) return content;
  if (SafeProbe(fd, true, &content) < 0) content.probeFailed = true;
  return content;
}

}  // namespace zt
