// The single entry point for formatting a partition, and its dispatcher.
// A CFormat lives for one call: create, Format once, destroy. No exception
// leaves Format; the result is 0 or a negative code of the error table.
#pragma once

#include <cstdint>

#include "format/format_failure.h"
#include "format/format_progress.h"

namespace zt {

class IPartitionManagerItemInterface;

class IFormatInterface {
 public:
  virtual ~IFormatInterface() = default;
  virtual int32_t Format(IPartitionManagerItemInterface* partition, const char* fileSystemName,
                         const char* volumeLabel, int32_t sectorsPerCluster) = 0;
};

class CFormat : public IFormatInterface {
 public:
  // The name selects a row of the file system table and with it the
  // formatter (FileSystemForFormatName): "NTFS" (first four characters, any
  // case) the NTFS formatter, "exFAT" (any case) the exFAT formatter, every
  // other name the FAT formatter.
  int32_t Format(IPartitionManagerItemInterface* partition, const char* fileSystemName,
                 const char* volumeLabel, int32_t sectorsPerCluster) override;

  // Optional: reports bytes written while the format runs.
  void SetProgressCallback(FormatProgress progress) { m_progress = std::move(progress); }
  // Optional: told as each phase of the writes begins.
  void SetPhaseCallback(FormatPhaseReport phase) { m_phase = std::move(phase); }

  // After a failed Format: the disk call that ended it, when one did.
  const FormatFailure& Failure() const { return m_failure; }

 private:
  FormatProgress m_progress;
  FormatPhaseReport m_phase;
  FormatFailure m_failure;
};

}  // namespace zt
