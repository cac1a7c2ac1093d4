// When the live disk list reloads: after 300 ms of quiet, at most a second
// after the first change of a burst, never while an operation holds it,
// and at once when the operation is over with a change waiting.
#include "app/reload_debounce.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace zt {
namespace {

struct DebounceCase {
  const char* what;
  std::vector<uint64_t> changes;  // times of the changes
  uint64_t dueAt;                 // when the reload is due
};

TEST(ReloadDebounceTest, ReloadIsDueAfterQuietOrAtTheLongest) {
  const DebounceCase cases[] = {
      {"one change", {1000}, 1300},
      {"a burst", {1000, 1050, 1100}, 1400},
      {"a change just before the reload puts it off", {1000, 1299}, 1599},
      {"changes on and on wait at most a second", {1000, 1200, 1400, 1600, 1800, 1900}, 2000},
  };
  for (const DebounceCase& c : cases) {
    SCOPED_TRACE(c.what);
    ReloadDebounce d;
    EXPECT_FALSE(d.Pending());
    for (uint64_t t : c.changes) {
      EXPECT_FALSE(d.Due(t));
      d.Note(t);
    }
    const uint64_t last = c.changes.back();
    EXPECT_EQ(d.DueIn(last), std::optional<uint64_t>(c.dueAt - last));
    EXPECT_FALSE(d.Due(c.dueAt - 1));
    EXPECT_TRUE(d.Due(c.dueAt));
    d.Reloaded();
    EXPECT_FALSE(d.Pending());
    EXPECT_EQ(d.DueIn(c.dueAt + 5000), std::nullopt);
  }
}

TEST(ReloadDebounceTest, AnOperationHoldsTheReloadUntilItEnds) {
  ReloadDebounce d;
  d.Hold(true);
  d.Note(1000);
  EXPECT_TRUE(d.Pending());
  EXPECT_EQ(d.DueIn(5000), std::nullopt) << "nothing reloads under a running operation";
  d.Hold(false);
  EXPECT_TRUE(d.Due(5000)) << "what came meanwhile shows as soon as it is over";

  // An operation that reloaded itself leaves nothing waiting.
  ReloadDebounce own;
  own.Hold(true);
  own.Note(1000);
  own.Reloaded();
  own.Hold(false);
  EXPECT_FALSE(own.Pending());

  // Without a change, ending an operation brings no reload.
  ReloadDebounce quiet;
  quiet.Hold(true);
  quiet.Hold(false);
  EXPECT_EQ(quiet.DueIn(0), std::nullopt);
}

}  // namespace
}  // namespace zt
