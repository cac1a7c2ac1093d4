// The create dialog's three MB fields over the slider numbers: what a typed
// number does to the thumbs, for a gap of 10,000 MiB.
#include <gtest/gtest.h>

#include "ui/partition_dialog/partition_size_fields.h"

namespace zt {
namespace {

// Puts two thumbs on a scale from 0 to 10,000, types a number into one of the three fields through
// its Apply method, then reads front, size and back from the resulting thumbs. The table feeds a
// single parameterised body, so a new rule needs just a new row. A separate test covers how text
// becomes the number that is typed.
enum class Field { kFront, kSize, kBack };

struct Case {
  const char* what;
  // These are thumb positions on the scale, while the expected values below are lengths: left 0
  // and right 9000 leave a back of 1000.
  int32_t left, right, minGap;  // before
  Field field;
  int32_t typed;
  int32_t front, size, back;  // after
};

// GoogleTest finds this overload by argument-dependent lookup, so a failure shows the row's label
// instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class SizeFieldsTest : public ::testing::TestWithParam<Case> {};

TEST_P(SizeFieldsTest, TypedNumberMovesTheThumbs) {
  const Case& c = GetParam();
  PartitionSizeFields f;
  f.minimum = 0;
  f.maximum = 10000;
  f.left = c.left;
  f.right = c.right;
  f.minGap = c.minGap;
  switch (c.field) {
    case Field::kFront:
      f.ApplyFront(c.typed);
      break;
    case Field::kSize:
      f.ApplySize(c.typed);
      break;
    case Field::kBack:
      f.ApplyBack(c.typed);
      break;
  }
  EXPECT_EQ(f.left - f.minimum, c.front);
  EXPECT_EQ(f.Value(), c.size);
  EXPECT_EQ(f.Back(), c.back);
  // The three lengths must fill the whole scale whichever field was typed, as in 1000 + 9000 + 0
  // after a size of 9000 pulls the front back from 2000.
  EXPECT_EQ(f.left - f.minimum + f.Value() + f.Back(), f.maximum - f.minimum);
}

INSTANTIATE_TEST_SUITE_P(
    Gap10000, SizeFieldsTest,
    ::testing::Values(
        Case{"front 2000", 0, 10000, 7, Field::kFront, 2000, 2000, 8000, 0},
        Case{"front 9999 with FAT32 4K clusters", 0, 10000, 255, Field::kFront, 9999, 9745, 255, 0},
        Case{"front unchanged", 2000, 10000, 7, Field::kFront, 2000, 2000, 8000, 0},
        Case{"back 20000 keeps the back space", 0, 9000, 7, Field::kBack, 20000, 0, 9000, 1000},
        Case{"back 3000", 0, 10000, 7, Field::kBack, 3000, 0, 7000, 3000},
        Case{"back leaving less than the minimum gap", 5000, 10000, 255, Field::kBack, 4800, 5000,
             5000, 0},
        Case{"size with front 0 moves the right thumb", 0, 10000, 7, Field::kSize, 4000, 0, 4000,
             6000},
        Case{"size keeps a nonzero front", 2000, 10000, 7, Field::kSize, 3000, 2000, 3000, 5000},
        Case{"size past the end pulls the front back", 2000, 6000, 7, Field::kSize, 9000, 1000,
             9000, 0},
        Case{"size above the maximum", 2000, 6000, 7, Field::kSize, 20000, 0, 10000, 0},
        Case{"size below the minimum gap", 0, 10000, 255, Field::kSize, 100, 0, 255, 9745}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string name;
      // GoogleTest accepts just letters, digits and underscores in these names, so "back 3000"
      // becomes back_3000; two labels must not end up equal.
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(*p) ? *p : '_';
      return name;
    });

TEST(FieldNumberTest, LeadingDigitsSaturated) {
  EXPECT_EQ(FieldNumber(""), 0);
  EXPECT_EQ(FieldNumber("12a4"), 12);
  // Eleven digits exceed INT32_MAX (2147483647), so the result must stop there instead of
  // wrapping.
  EXPECT_EQ(FieldNumber("99999999999"), INT32_MAX);
  EXPECT_EQ(FieldNumber("-5"), 0);
}

}  // namespace
}  // namespace zt
