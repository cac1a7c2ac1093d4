// The canonical absolute form of a path: links, "." and ".." resolved, as the
// kernel names a loop device's backing file or a mount's source.
#pragma once

#include <optional>
#include <string>

namespace zt {

// Nothing when the path does not resolve (it does not exist, a component is
// not searchable); errno then tells why. Callers choose their own fallback
// (`RealPath(p).value_or(p)` keeps the path as given).
std::optional<std::string> RealPath(const std::string& path);

}  // namespace zt
