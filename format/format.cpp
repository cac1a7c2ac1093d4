#include "format/format_interface.h"

#include "base/diagnostics.h"
#include "base/error_table.h"
#include "format/file_system_choice.h"

namespace zt {

int32_t CFormat::Format(IPartitionManagerItemInterface* partition, const char* fileSystemName,
                        const char* volumeLabel, int32_t sectorsPerCluster) {
  m_failure = FormatFailure();
  try {
    // The name picks the file system's row, and the row its formatter.
    const FileSystemFormatter& formatter =
        FormatterFor(FileSystemForFormatName(fileSystemName).code);
    if (partition == nullptr) return formatter.noPartitionResult;
    FormatJob job;
    job.partition = partition;
    job.fileSystemName = fileSystemName;
    job.volumeLabel = volumeLabel;
    job.sectorsPerCluster = sectorsPerCluster;
    job.progress = m_progress;
    job.phase = m_phase;
    job.failure = &m_failure;
    return formatter.format(job);
  } catch (...) {
    // Each formatter catches its own; this guards the set-up around them.
    Diag("format: aborted by an exception");
    return kErrFormatVolume;
  }
}

}  // namespace zt
