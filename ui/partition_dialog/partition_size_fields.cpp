#include "ui/partition_dialog/partition_size_fields.h"

#include <algorithm>
#include <cstdint>

namespace zt {

bool PartitionSizeFields::ApplyFront(int32_t typed) {
  if (typed == left) return false;
  int32_t v = typed;
  if (v < minimum) v = 0;
  const int32_t highest = right - minGap;
  if (v > highest) v = highest;
  // A gap smaller than the minimum partition leaves no room at all; the
  // thumb then stays at the minimum rather than crossing the right thumb.
  if (v < minimum) v = minimum;
  left = v;
  return true;
}

bool PartitionSizeFields::ApplySize(int32_t typed) {
  if (typed == Value()) return false;
  int32_t v = typed;
  if (v > maximum) {
    v = maximum;
  } else if (v < minGap) {
    v = minGap;
  }
  v = std::min(v, maximum - minimum);
  const int64_t wantedRight = static_cast<int64_t>(left) + v;
  if (wantedRight > maximum) {
    right = maximum;
    left = maximum - v;
  } else {
    right = static_cast<int32_t>(wantedRight);
  }
  return true;
}

void PartitionSizeFields::ApplyBack(int32_t typed) {
  int32_t v = typed;
  if (v < minimum) v = 0;
  if (static_cast<int64_t>(v) > static_cast<int64_t>(maximum) - left - minGap) v = Back();
  right = maximum - v;
}

int32_t FieldNumber(const char* text) {
  int64_t v = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    if (v > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(v);
}

}  // namespace zt
