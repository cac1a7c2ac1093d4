/*
 * Turns a window's size, corner ellipse and optional alpha into non-overlapping rectangles. Each
 * row is trimmed by CornerCut, split into runs of visible pixels and compared with the band still
 * open above. Equal runs extend that band; different ones close it and start another.
 */
#include "ui/toolkit/window/backend/window_shape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zt {

int CornerCut(int y, int width, int height, SIZE corner) {
  if (corner.cx <= 0 || corner.cy <= 0) return 0;
  const double rx = corner.cx / 2.0, ry = corner.cy / 2.0;
  const int fromEdge = std::min(y, height - 1 - y);
  if (fromEdge < 0 || fromEdge >= static_cast<int>(ry)) return 0;
  // Measured at the pixel row's centre. For an 8 by 8 corner, row 0 has dy 3.5 and dx about 2.06,
  // cutting two pixels; row 2 has dx about 0.29, cutting none.
  const double dy = ry - (fromEdge + 0.5);
  const double dx = rx * (1.0 - std::sqrt(std::max(0.0, 1.0 - (dy * dy) / (ry * ry))));
  // A pixel is cut when its centre lies outside the ellipse.
  return std::min(width / 2, static_cast<int>(std::floor(dx + 0.5)));
}

std::vector<RECT> VisibleWindowRects(int width, int height, SIZE corner, const std::uint8_t* argb,
                                     int stride) {
  std::vector<RECT> out;
  if (width <= 0 || height <= 0) return out;
  // The rectangles of the rows above that are still growing downwards.
  std::vector<RECT> open;
  std::vector<RECT> runs;
  for (int y = 0; y < height; ++y) {
    runs.clear();
    const int cut = CornerCut(y, width, height, corner);
    const int left = cut, right = width - cut;
    if (argb == nullptr) {
      if (right > left) runs.push_back(RECT{left, y, right, y + 1});
    } else {
      // The stride is in bytes, so it is applied before the cast to 32-bit pixels.
      const auto* row =
          reinterpret_cast<const std::uint32_t*>(argb + static_cast<size_t>(y) * stride);
      int x = left;
      while (x < right) {
        while (x < right && (row[x] >> 24) < 128) ++x;
        const int start = x;
        while (x < right && (row[x] >> 24) >= 128) ++x;
        if (x > start) runs.push_back(RECT{start, y, x, y + 1});
      }
    }
    // A row with the same runs as the one above extends its rectangles.
    bool same = runs.size() == open.size();
    for (size_t i = 0; same && i < runs.size(); ++i)
      same = runs[i].left == open[i].left && runs[i].right == open[i].right;
    if (same) {
      for (RECT& r : open) r.bottom = y + 1;
    } else {
      // One differing run closes the whole band, even rectangles whose own edges continue.
      out.insert(out.end(), open.begin(), open.end());
      open = runs;
    }
  }
  // No later row closes the last band.
  out.insert(out.end(), open.begin(), open.end());
  return out;
}

}  // namespace zt
