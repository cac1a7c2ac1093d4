// A byte count as the disk views show it: two decimals and a binary unit
// ("1.50 KB", "40.00 GB"), or a plain count below 1 KiB ("1023 Bytes").
#pragma once

#include <cstdint>
#include <string>

namespace zt {

std::string FormatSize(int64_t bytes);

}  // namespace zt
