// The local time a FAT format stamps on its volume: the directory-entry time
// and date words and the volume serial number, which changes with every
// format because it includes the milliseconds.
#pragma once

#include <cstdint>

namespace zt::fat {

struct LocalClock {
  int32_t year = 1980;  // full year
  int32_t month = 1;    // 1..12
  int32_t day = 1;      // 1..31
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t millisecond = 0;
};

LocalClock ReadLocalClock();

// hour in bits 15-11, minute in 10-5, second / 2 in 4-0.
uint16_t FatTime(const LocalClock& clock);
// year - 1980 in bits 15-9, month in 8-5, day in 4-0.
uint16_t FatDate(const LocalClock& clock);
// High half (year + hour * 256 + minute), low half
// (month * 256 + day + second * 256 + milliseconds), each modulo 65536.
uint32_t VolumeSerial(const LocalClock& clock);

}  // namespace zt::fat
