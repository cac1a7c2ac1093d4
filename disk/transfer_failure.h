// The first transfer of a storage that failed, as a user-facing cause.
//
// A formatter reports that it failed with a code of the error table; what
// failed where is known only down here, so each storage keeps the first
// failed write, zeroing or flush since it was last told to forget, and the
// command shows it below the formatter's text.
#pragma once

#include <cstdint>
#include <string>

namespace zt {

class TransferFailure {
 public:
  // Records "writing sectors F-L failed: REASON" ("sector F" for one;
  // what: "writing", "zeroing") unless a failure is already recorded; rc 0 records nothing.
  // Returns rc.
  uint32_t Note(const char* what, uint64_t firstSector, uint64_t sectorCount, uint32_t rc);
  // Records "flushing the drive failed: REASON" likewise. Returns rc.
  uint32_t NoteFlush(uint32_t rc);

  const std::string& Text() const { return m_text; }
  void Forget() { m_text.clear(); }

 private:
  std::string m_text;
};

}  // namespace zt
