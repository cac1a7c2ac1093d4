// The formatters tell their phases in the order their writes happen: each
// report comes before the disk calls of its phase, the zeroing phase only
// zeroes, the metadata phase only writes, a flushing phase only flushes,
// and the final flush is the last call of the format.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "format/fat/fat_format.h"
#include "format/format_progress.h"
#include "format/ntfs/format_ntfs_working.h"
#include "tests/format/fake_partition.h"
#include "tests/support/fake_disk.h"
#include "tests/support/image_device.h"
#include "tests/support/sparse_file.h"
#include "tests/support/temp_dir.h"

namespace zt::test {
namespace {

constexpr uint64_t kImageBytes = uint64_t{1} << 30;
constexpr uint64_t kSectors = kImageBytes / 512;

// A phase as it was reported, with how many transfers and flushes the
// device had seen by then.
struct Mark {
  FormatPhase phase;
  size_t transfers;
  size_t flushes;
};

// The calls of one phase: from its report to the next one (or the end).
struct PhaseCalls {
  FormatPhase phase;
  size_t zeroings = 0;
  size_t writes = 0;
  size_t flushes = 0;
};

std::vector<PhaseCalls> CallsOfPhases(const std::vector<Mark>& marks, const ImageDevice& device) {
  std::vector<PhaseCalls> phases;
  for (size_t i = 0; i < marks.size(); ++i) {
    const bool last = i + 1 == marks.size();
    const size_t transfersEnd = last ? device.transfers.size() : marks[i + 1].transfers;
    const size_t flushesEnd = last ? device.flushes.size() : marks[i + 1].flushes;
    PhaseCalls calls{marks[i].phase};
    for (size_t t = marks[i].transfers; t < transfersEnd; ++t) {
      (device.transfers[t].zero ? calls.zeroings : calls.writes) += 1;
    }
    calls.flushes = flushesEnd - marks[i].flushes;
    phases.push_back(calls);
  }
  return phases;
}

struct Case {
  const char* name;
  // Formats the device's image with the phase callback; the result code.
  std::function<int32_t(ImageDevice&, const FormatPhaseReport&)> format;
  std::vector<FormatPhase> phases;
};

int32_t FormatFat32(ImageDevice& device, const FormatPhaseReport& report) {
  FakePartition partition(&device, 0, kSectors, 512, 0);
  FakeDisk disk;
  FatFormatRequest request;
  request.partition = &partition;
  request.sectorsPerCluster = 8;
  request.totalSectors = static_cast<uint32_t>(kSectors);
  request.fatType = kFatType32;
  std::memcpy(request.label, "PHASES", 7);
  CFatFormat formatter(&request, [&disk](int32_t) -> IDiskManagerItemInterface* { return &disk; });
  formatter.SetPhaseCallback(report);
  return formatter.Format();
}

int32_t FormatNtfs(ImageDevice& device, const FormatPhaseReport& report) {
  FakeDisk disk(&device, kSectors, 512);
  NtfsFormatOptions options;
  options.sectorsPerCluster = 8;
  std::memcpy(options.label, "PHASES", 7);
  CFormatNTFS_Working formatter;
  formatter.SetPhaseCallback(report);
  return formatter.Format(&disk, 0, kSectors, 0, options);
}

TEST(FormatPhases, ReportedInTheOrderTheWritesHappen) {
  using P = FormatPhase;
  const std::vector<Case> cases = {
      {"FAT32",
       FormatFat32,
       {P::kClearingOldVolume, P::kReadTesting, P::kZeroing, P::kWritingMetadata, P::kFlushing,
        P::kWritingMetadata, P::kFlushing}},
      {"NTFS",
       FormatNtfs,
       {P::kClearingOldVolume, P::kZeroing, P::kWritingMetadata, P::kFlushing, P::kWritingMetadata,
        P::kFlushing}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("phases.img");
    ASSERT_TRUE(MakeSparseFile(path, kImageBytes));
    ImageDevice device(path, 0);
    ASSERT_TRUE(device.ok());
    std::vector<Mark> marks;
    const FormatPhaseReport report = [&](FormatPhase phase) {
      marks.push_back({phase, device.transfers.size(), device.flushes.size()});
    };
    ASSERT_EQ(c.format(device, report), 0);

    std::vector<FormatPhase> reported;
    for (const Mark& m : marks) reported.push_back(m.phase);
    EXPECT_EQ(reported, c.phases);

    for (const PhaseCalls& calls : CallsOfPhases(marks, device)) {
      SCOPED_TRACE(FormatPhaseName(calls.phase));
      switch (calls.phase) {
        case P::kClearingOldVolume:
          // The old boot sectors go, and are flushed, before anything new.
          EXPECT_GE(calls.zeroings, 1u);
          EXPECT_EQ(calls.writes, 0u);
          EXPECT_EQ(calls.flushes, 1u);
          break;
        case P::kReadTesting:
          EXPECT_EQ(calls.zeroings + calls.writes + calls.flushes, 0u);
          break;
        case P::kZeroing:
          EXPECT_EQ(calls.writes, 0u);
          EXPECT_EQ(calls.flushes, 0u);
          break;
        case P::kWritingMetadata:
          EXPECT_GE(calls.writes, 1u);
          EXPECT_EQ(calls.zeroings, 0u);
          EXPECT_EQ(calls.flushes, 0u);
          break;
        case P::kFlushing:
          EXPECT_EQ(calls.zeroings + calls.writes, 0u);
          EXPECT_EQ(calls.flushes, 1u);
          break;
      }
    }
    // The final flush is the format's last call: it comes after the last
    // transfer, and the last phase begins after every other flush.
    ASSERT_FALSE(device.flushes.empty());
    EXPECT_EQ(device.flushes.back(), device.transfers.size());
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks.back().flushes, device.flushes.size() - 1);
    // The boot sector at sector 0 is written in the last metadata phase.
    ASSERT_GE(marks.size(), 2u);
    const Mark& bootPhase = marks[marks.size() - 2];
    bool bootWritten = false;
    for (size_t t = bootPhase.transfers; t < device.transfers.size(); ++t) {
      bootWritten |= device.transfers[t].first == 0 && !device.transfers[t].zero;
    }
    EXPECT_TRUE(bootWritten);
  }
}

// No listener, no change: a format without a phase callback writes the
// same calls in the same order as one with it.
TEST(FormatPhases, TheListenerChangesNoCall) {
  for (const auto& format : {FormatFat32, FormatNtfs}) {
    std::vector<std::vector<ImageDevice::Transfer>> runs;
    std::vector<std::vector<size_t>> flushes;
    for (bool listen : {false, true}) {
      TempDir dir;
      const std::string path = dir.File("same.img");
      ASSERT_TRUE(MakeSparseFile(path, kImageBytes));
      ImageDevice device(path, 0);
      size_t reports = 0;
      const FormatPhaseReport report = [&](FormatPhase) { ++reports; };
      ASSERT_EQ(format(device, listen ? report : FormatPhaseReport()), 0);
      EXPECT_EQ(reports > 0, listen);
      runs.push_back(device.transfers);
      flushes.push_back(device.flushes);
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); ++i) {
      EXPECT_EQ(runs[0][i].first, runs[1][i].first);
      EXPECT_EQ(runs[0][i].count, runs[1][i].count);
      EXPECT_EQ(runs[0][i].zero, runs[1][i].zero);
    }
    EXPECT_EQ(flushes[0], flushes[1]);
  }
}

}  // namespace
}  // namespace zt::test
