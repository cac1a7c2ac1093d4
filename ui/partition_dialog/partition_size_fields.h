// The three size fields of the create dialog (space in front, partition
// size, space behind, all in MB) over the numbers of the range slider, and
// how a typed number moves the thumbs when its field loses the focus.
//
// The numbers keep one invariant: minimum <= left <= right <= maximum, so
// front + size + back always add up to maximum - minimum. A typed number is
// clamped into what the file system's minimum gap allows; nothing typed can
// place a thumb outside the slider.
#pragma once

#include <cstdint>

namespace zt {

struct PartitionSizeFields {
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t left = 0;    // front space = left - minimum
  int32_t right = 0;   // back space = maximum - right
  int32_t minGap = 0;  // the smallest partition of the file system

  int32_t Value() const { return right - left; }
  int32_t Back() const { return maximum - right; }

  // Front field: a number that differs from the left thumb becomes the left
  // thumb, clamped to 0 .. right - minGap. false when nothing changed.
  bool ApplyFront(int32_t typed);
  // Size field: a number that differs from the size is clamped to
  // minGap .. maximum and becomes the size. The front space is kept and the
  // right thumb moves; when that would pass the maximum, the front space is
  // pulled back just enough.
  bool ApplySize(int32_t typed);
  // Back field, applied even when unchanged: 0 for a number below the
  // minimum; a number that leaves less than minGap for the partition is
  // rejected and the current back space stays.
  void ApplyBack(int32_t typed);
};

// atoi of a field's text: the leading digits, 0 for none, saturated at the
// largest 32-bit number instead of overflowing.
int32_t FieldNumber(const char* text);

}  // namespace zt
