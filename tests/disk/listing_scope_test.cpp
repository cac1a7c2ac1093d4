// Answers remembered during a listing: found within the scope that read
// them, gone after a write, and dropped (memory included) when the
// outermost scope ends, never when a nested one does.
#include "disk/listing_scope.h"

#include <gtest/gtest.h>

#include <string>

namespace zt {
namespace {

TEST(ListingScopeCache, AnswersLiveAsLongAsTheOutermostScope) {
  ListingScopeCache<int, std::string> cache;
  cache.Remember(1, "outside");
  EXPECT_EQ(cache.Size(), 0u);
  {
    ListingScope outer;
    cache.Remember(1, "one");
    cache.Remember(2, "two");
    {
      ListingScope nested;
      ASSERT_NE(cache.Find(1), nullptr);
      EXPECT_EQ(*cache.Find(1), "one");
    }
    // The nested scope's end keeps what the listing read.
    ASSERT_NE(cache.Find(2), nullptr);
    EXPECT_EQ(*cache.Find(2), "two");
    NoteDriveWrite();
    EXPECT_EQ(cache.Find(1), nullptr);
    cache.Remember(1, "after the write");
    ASSERT_NE(cache.Find(1), nullptr);
    EXPECT_EQ(*cache.Find(1), "after the write");
    EXPECT_EQ(cache.Size(), 2u);
  }
  EXPECT_EQ(cache.Size(), 0u);
  EXPECT_EQ(cache.Find(1), nullptr);
  ListingScope next;
  EXPECT_EQ(cache.Find(1), nullptr);
}

TEST(ListingScopeCache, ACacheGoneBeforeTheScopeEndsIsNotTouched) {
  ListingScope scope;
  {
    ListingScopeCache<int, int> shortLived;
    shortLived.Remember(7, 7);
    EXPECT_EQ(shortLived.Size(), 1u);
  }
  ListingScopeCache<int, int> other;
  other.Remember(8, 8);
  EXPECT_EQ(other.Size(), 1u);
}

}  // namespace
}  // namespace zt
