/*
 * Holds one constant table with a row per file system and answers lookups by code, by shown name
 * and by probed name. Each lookup scans the rows from the top and returns a pointer into the
 * table, so results stay valid for the whole run and must not be freed. FormatRulesFor and
 * GetFileSystemName build on the lookup by code and replace a missing row with a fallback.
 */
#include "partition/file_system_type.h"

#include <cstring>

#include "base/layout/mbr_layout.h"

namespace zt {

namespace {

// See FileSystemDescriptors in the header for what a new row needs.
constexpr FileSystemDescriptor kFileSystems[] = {
    {
        .code = kFsFat32,
        .name = "FAT32",
        .probeNames = {"FAT32", nullptr, nullptr},
        .newPartitionType = kTypeFat32,
        .formattedPartitionType = kTypeFat32Lba,
        .formattable = true,
        .offerFromSectors = 68544,
        .minSectors = 0,
        .maxSectors = 0xFFFFFF7Full,
        .minClusters = 65535,
        .formatNameMatch = 0,
    },
    {
        .code = kFsNtfs,
        .name = "NTFS",
        .probeNames = {"NTFS", nullptr, nullptr},
        .newPartitionType = kTypeNtfs,
        .formattedPartitionType = kTypeNtfs,
        .formattable = true,
        .offerFromSectors = 16065,
        .minSectors = 16065,
        .maxSectors = 0xFFFFFFFFull,
        .minClusters = 0,
        // "ntfs" and "NTFS5" choose NTFS too.
        .formatNameMatch = 4,
    },
    {
        .code = kFsExfat,
        .name = "exFAT",
        .probeNames = {"exFAT", nullptr, nullptr},
        // exFAT shares NTFS's type byte.
        .newPartitionType = kTypeNtfs,
        .formattedPartitionType = kTypeNtfs,
        .formattable = true,
        // A volume is at least 1 MiB (2048 sectors of 512 bytes, more than
        // that on larger sectors).
        .offerFromSectors = 2048,
        .minSectors = 2048,
        .maxSectors = 0xFFFFFFFFull,
        .minClusters = 0,
        .formatNameMatch = 0,
    },
    {
        .code = kFsFat16,
        .name = "FAT16",
        .probeNames = {"FAT", nullptr, nullptr},
        .newPartitionType = kTypeFat16,
        .formattedPartitionType = kTypeFat16Lba,
        .formattable = false,
        .offerFromSectors = 0,
        .minSectors = 0,
        .maxSectors = 0,
        .minClusters = 0,
        .formatNameMatch = 0,
    },
    {
        .code = kFsUnformatted,
        .name = "Unformatted",
        .probeNames = {nullptr, nullptr, nullptr},
        .newPartitionType = kTypeEmpty,
        .formattedPartitionType = kTypeEmpty,
        .formattable = false,
        .offerFromSectors = 0,
        .minSectors = 0,
        .maxSectors = 0,
        .minClusters = 0,
        .formatNameMatch = 0,
    },
    {
        .code = kFsOther,
        .name = "Other",
        .probeNames = {nullptr, nullptr, nullptr},
        .newPartitionType = kTypeEmpty,
        .formattedPartitionType = kTypeEmpty,
        .formattable = false,
        .offerFromSectors = 0,
        .minSectors = 0,
        .maxSectors = 0,
        .minClusters = 0,
        .formatNameMatch = 0,
    },
};

}  // namespace

// The span views the static table itself, so row order here is the order callers see.
std::span<const FileSystemDescriptor> FileSystemDescriptors() { return kFileSystems; }

const FileSystemDescriptor* FindFileSystem(int32_t code) {
  for (const FileSystemDescriptor& d : kFileSystems) {
    if (d.code == code) return &d;
  }
  return nullptr;
}

const FileSystemDescriptor* FindFileSystemNamed(const char* name) {
  if (name == nullptr) return nullptr;
  for (const FileSystemDescriptor& d : kFileSystems) {
    // The comparison respects case: "NTFS" finds its row, while "ntfs" gives null.
    if (std::strcmp(d.name, name) == 0) return &d;
  }
  return nullptr;
}

const FileSystemDescriptor* FindProbedFileSystem(const char* probeName) {
  if (probeName == nullptr) return nullptr;
  for (const FileSystemDescriptor& d : kFileSystems) {
    for (const char* probed : d.probeNames) {
      // Unused name slots are null and must be skipped, since strcmp may not be given a null
      // pointer. Whole names are compared, so "FAT" finds the FAT16 row and "FAT32" its own. The
      // Unformatted and Other rows have no probe names and are never returned from here.
      if (probed != nullptr && std::strcmp(probed, probeName) == 0) return &d;
    }
  }
  return nullptr;
}

const FileSystemDescriptor& FormatRulesFor(int32_t code) {
  const FileSystemDescriptor* d = FindFileSystem(code);
  // Having a row is not enough: code 3 (FAT16) is found but not formattable, so it gets FAT32's
  // rules, as does an unknown code such as 2. The dereference relies on the FAT32 row staying in
  // the table.
  return d != nullptr && d->formattable ? *d : *FindFileSystem(kFsFat32);
}

const char* GetFileSystemName(int32_t code) {
  const FileSystemDescriptor* d = FindFileSystem(code);
  // An unknown code gets the same text as the kFsOther row, so the result is never null and does
  // not tell the two apart.
  return d != nullptr ? d->name : "Other";
}

}  // namespace zt
