#include "app/volume_label_rule.h"

#include "app/partition_choices.h"

namespace zt {

bool CheckVolumeLabel(const std::string& fileSystem, const std::string& label, std::string* stored,
                      std::string* refused) {
  const bool ntfs = fileSystem == "NTFS";
  std::string result = label;
  if (!ntfs) {
    std::string why;
    if (!FatVolumeLabel(label, &result, &why)) {
      *refused = "a FAT volume label " + why;
      return false;
    }
  }
  if (result.size() > kVolumeLabelBytes) {
    const std::string limit = std::to_string(kVolumeLabelBytes);
    *refused = ntfs ? "an NTFS volume label takes at most " + limit +
                          " bytes (a character beyond ASCII takes 2 to 4); this one has " +
                          std::to_string(result.size())
                    : "a FAT volume label holds at most " + limit + " characters; this one has " +
                          std::to_string(result.size());
    return false;
  }
  *stored = result;
  return true;
}

}  // namespace zt
