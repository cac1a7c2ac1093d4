/*
 * Reads the system clock once into a LocalClock, from which separate functions without shared
 * state pack the FAT time and date words and the volume serial number.
 */
#include "format/fat/fat_clock.h"

#include <ctime>

namespace zt::fat {

LocalClock ReadLocalClock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  LocalClock clock;
  // The C library counts years from 1900 and months from 0, so both are shifted to calendar
  // values.
  clock.year = local.tm_year + 1900;
  clock.month = local.tm_mon + 1;
  clock.day = local.tm_mday;
  clock.hour = local.tm_hour;
  clock.minute = local.tm_min;
  // A leap second (60) would overflow the 5-bit field after halving.
  clock.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  clock.millisecond = static_cast<int32_t>(now.tv_nsec / 1000000);
  return clock;
}

// Seconds are kept in steps of two: 14:30:45 packs as 14, 30 and 22, giving 73D6h, and reads back
// as 14:30:44.
uint16_t FatTime(const LocalClock& clock) {
  return static_cast<uint16_t>(((clock.hour & 0x1F) << 11) | ((clock.minute & 0x3F) << 5) |
                               ((clock.second / 2) & 0x1F));
}

uint16_t FatDate(const LocalClock& clock) {
  // Dates before 1980 cannot be expressed; they clamp to the epoch year.
  const int32_t years = clock.year < 1980 ? 0 : clock.year - 1980;
  return static_cast<uint16_t>(((years & 0x7F) << 9) | ((clock.month & 0x0F) << 5) |
                               (clock.day & 0x1F));
}

uint32_t VolumeSerial(const LocalClock& clock) {
  const uint32_t low = static_cast<uint32_t>(clock.month * 256 + clock.day + clock.second * 256 +
                                             clock.millisecond) %
                       65536;
  const uint32_t high = static_cast<uint32_t>(clock.year + clock.hour * 256 + clock.minute) % 65536;
  return high * 65536 + low;
}

}  // namespace zt::fat
