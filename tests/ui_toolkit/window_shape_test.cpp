// The visible part of a window as the window system's shape: the corner
// ellipses of "roundcorner" and the opaque pixels of a transparent
// background, as few rectangles as the rows allow.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/toolkit/window/backend/window_shape.h"

namespace zt {
namespace {

using Rects = std::vector<RECT>;

TEST(WindowShapeTest, CornersAreCutWhereTheEllipseLeavesThePixel) {
  struct Case {
    int width, height;
    SIZE corner;
    Rects expected;
  };
  const Case cases[] = {
      {10, 6, SIZE{0, 0}, {RECT{0, 0, 10, 6}}},
      // The layouts' 4 x 4 corners lose one pixel at each corner.
      {10, 6, SIZE{4, 4}, {RECT{1, 0, 9, 1}, RECT{0, 1, 10, 5}, RECT{1, 5, 9, 6}}},
      {20,
       10,
       SIZE{8, 8},
       {RECT{2, 0, 18, 1}, RECT{1, 1, 19, 2}, RECT{0, 2, 20, 8}, RECT{1, 8, 19, 9},
        RECT{2, 9, 18, 10}}},
      {0, 5, SIZE{4, 4}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VisibleWindowRects(c.width, c.height, c.corner), c.expected)
        << c.width << "x" << c.height << " corner " << c.corner.cx;
  }
}

TEST(WindowShapeTest, TransparentPixelsAreLeftOut) {
  // 8 x 4 pixels: two opaque blocks in rows 1 and 2, half-opaque counting
  // as shown, less than that not.
  constexpr int kW = 8, kH = 4;
  std::vector<std::uint32_t> px(kW * kH, 0);
  auto set = [&](int x, int y, std::uint32_t a) { px[y * kW + x] = a << 24; };
  for (int y = 1; y <= 2; ++y) {
    set(1, y, 255);
    set(2, y, 128);
    set(5, y, 200);
  }
  set(6, 3, 127);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(px.data());
  EXPECT_EQ(VisibleWindowRects(kW, kH, SIZE{}, bytes, kW * 4),
            (Rects{RECT{1, 1, 3, 3}, RECT{5, 1, 6, 3}}));
  // With round corners as well, a corner pixel stays out even if opaque.
  std::fill(px.begin(), px.end(), 0xFF000000u);
  EXPECT_EQ(VisibleWindowRects(kW, kH, SIZE{4, 4}, bytes, kW * 4),
            (Rects{RECT{1, 0, 7, 1}, RECT{0, 1, 8, 3}, RECT{1, 3, 7, 4}}));
  std::fill(px.begin(), px.end(), 0u);
  EXPECT_EQ(VisibleWindowRects(kW, kH, SIZE{}, bytes, kW * 4), Rects{});
}

}  // namespace
}  // namespace zt
