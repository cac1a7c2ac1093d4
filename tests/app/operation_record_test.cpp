/*
 * Checks that an operation record starts out zeroed and that its setters only store, and that an
 * operation request reaches the window as one posted message. The two are tested apart, with a
 * poster that merely queues in place of the window.
 */
#include "app/operation_record.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/operation_messages.h"

namespace zt {
namespace {

TEST(OperationRecord, StartsAtZeroAndSettersStoreUnchanged) {
  OperationRecord r;
  EXPECT_EQ(r.m_pPartitionItem, nullptr);
  EXPECT_EQ(r.m_fileSystemType, 0);
  EXPECT_EQ(r.startSector, 0u);
  EXPECT_EQ(r.m_n64SectorCount, 0u);
  EXPECT_EQ(r.m_bPrimary, 0);
  EXPECT_EQ(r.m_cDriveLetter, 0);
  EXPECT_EQ(r.m_nClusterBytes, 0);
  EXPECT_TRUE(r.m_strLabel.empty());
  EXPECT_TRUE(r.m_strFileSystem.empty());

  r.SetStartSector(206848);
  r.SetSectorCount(1024000);
  r.SetPrimary(1);
  r.SetFileSystemName("anything at all");
  EXPECT_EQ(r.m_strFileSystem, "anything at all");
  EXPECT_EQ(r.GetPendingFileSystemType(), 0);  // only SetFileSystemType changes it
  r.SetFileSystemType(5);
  EXPECT_EQ(r.GetPendingFileSystemType(), 5);
  // A later format keeps what the create wrote and the format does not use.
  r.SetDriveLetter('*');
  r.SetLabel("DATA");
  EXPECT_EQ(r.startSector, 206848u);
  EXPECT_EQ(r.m_n64SectorCount, 1024000u);
  EXPECT_EQ(r.m_bPrimary, 1);
}

// Keeps the messages in posting order and runs nothing, so a test can look at their raw numbers
// afterwards.
struct QueuePoster : IMessagePoster {
  void PostMessage(uint32_t m, uintptr_t w, intptr_t l) override { queue.push_back({m, w, l}); }
  struct Msg {
    uint32_t m;
    uintptr_t w;
    intptr_t l;
  };
  std::vector<Msg> queue;
};

TEST(OperationRecord, RequestsArePostedOneEach) {
  QueuePoster window;
  PostOperationRequest(window, kOperationFormat);
  PostOperationRequest(window, kOperationCreate);
  ASSERT_EQ(window.queue.size(), 2u);
  // One message number serves both requests, and w tells them apart: 1 for format, 0 for create.
  EXPECT_EQ(window.queue[0].m, 0x401u);
  EXPECT_EQ(window.queue[0].w, 1u);
  EXPECT_EQ(window.queue[1].w, 0u);
  EXPECT_EQ(window.queue[1].l, 0);
  EXPECT_EQ(UM_REFILL_OPERATIONS, 0x402u);
}

}  // namespace
}  // namespace zt
