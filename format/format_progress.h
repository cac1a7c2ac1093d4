// Progress of a long format: bytes written so far out of an expected total.
// Called from the formatting thread between writes; an empty function means
// nobody listens. The callback must not call back into the formatter.
#pragma once

#include <cstdint>
#include <functional>

namespace zt {

using FormatProgress = std::function<void(uint64_t bytesDone, uint64_t bytesTotal)>;

}  // namespace zt
