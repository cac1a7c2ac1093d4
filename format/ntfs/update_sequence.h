// Multi-sector protection of MFT records and index blocks. The header names
// the array (offset at 4, count at 6); its first word is the update sequence
// number and the others keep the last two bytes of each 512-byte stride,
// which on disk hold the sequence number instead. A buffer is either
// protected (as on disk) or plain (as built); these two calls switch it.
#pragma once

#include <cstdint>

namespace zt::ntfs {

// Saves each stride's last word into the array and stamps the sequence
// number there. Returns false when the header does not fit the buffer.
bool ApplyUpdateSequence(uint8_t* block, uint32_t size, uint16_t sequenceNumber);

// Puts the saved words back at the stride ends. Returns false when the header
// does not fit the buffer or a stride end does not carry the sequence number.
bool RemoveUpdateSequence(uint8_t* block, uint32_t size);

}  // namespace zt::ntfs
