// Why a builder of the operation record refused the user's choices: which
// choice, and a sentence a front end shows as it is or words in its own
// terms (an option name, a dialog field).
#pragma once

#include <cstdint>
#include <string>

namespace zt {

enum class ChoiceField {
  kPartitionKind,  // the kind cannot be created in the gap
  kDriveLetter,    // the letter is not free
  kGap,            // no size of the gap can be placed or formatted
  kSize,           // the size or the space in front is outside what works
  kCluster,        // the cluster size is smaller than a sector
  kLabel,          // the file system cannot hold the label
};

struct ChoiceRefusal {
  ChoiceField field = ChoiceField::kSize;
  // A sentence starting in lower case: "drive letter Q is not free".
  std::string text;
  // For kSize: the sizes that work and the whole MiB of the gap.
  uint32_t minMB = 0;
  uint32_t maxMB = 0;
  uint64_t gapMB = 0;
};

}  // namespace zt
