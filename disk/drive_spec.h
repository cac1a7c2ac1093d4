// One drive as the user or the setting named it: an image file or a block
// device, with the facts an image cannot report itself. A drive with an
// empty path is no drive: opening it answers ENXIO.
#pragma once

#include <cstdint>
#include <string>

namespace zt {

struct DriveSpec {
  std::string path;
  int32_t sectorSize = 512;  // images only; block devices report their own
  bool removable = false;    // images only; block devices use sysfs
};

}  // namespace zt
