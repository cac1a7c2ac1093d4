// Plain geometry and message-parameter types shared by every part of the
// toolkit. Rectangles are half-open: a point (x, y) lies inside when
// left <= x < right and top <= y < bottom; an empty rectangle has
// right <= left or bottom <= top.
#pragma once

#include <cstdint>

namespace zt {

using UINT = unsigned int;
using DWORD = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;

// A window handle: an opaque value that stays unique for the life of the
// process (handles are never reused), so a stale handle is simply unknown.
struct NativeWindowTag;
using HWND = NativeWindowTag*;

// The program module; the toolkit only keeps it and hands it back, and never
// writes through it.
using HINSTANCE = const void*;

struct POINT {
  int x = 0;
  int y = 0;
  bool operator==(const POINT&) const = default;
};

struct SIZE {
  int cx = 0;
  int cy = 0;
  bool operator==(const SIZE&) const = default;
};

struct RECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const RECT&) const = default;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(POINT pt) const {
    return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom;
  }
  void Offset(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
};

inline bool PtInRect(const RECT& rc, POINT pt) { return rc.Contains(pt); }

// Intersection; false (and an empty result) when the two do not overlap.
inline bool IntersectRect(RECT* out, const RECT& a, const RECT& b) {
  RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
         a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
  if (r.IsEmpty()) r = RECT{};
  *out = r;
  return !r.IsEmpty();
}

// Smallest rectangle holding both; an empty operand is ignored.
inline RECT UnionRect(const RECT& a, const RECT& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return RECT{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
              a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

// Two 16-bit words packed into a parameter, as mouse positions travel.
inline LPARAM MAKELPARAM(int low, int high) {
  return static_cast<LPARAM>(
      static_cast<std::uint32_t>((static_cast<std::uint32_t>(low) & 0xFFFFu) |
                                 ((static_cast<std::uint32_t>(high) & 0xFFFFu) << 16)));
}
inline WPARAM MAKEWPARAM(int low, int high) { return static_cast<WPARAM>(MAKELPARAM(low, high)); }
inline unsigned LOWORD(std::uintptr_t v) { return static_cast<unsigned>(v & 0xFFFFu); }
inline unsigned HIWORD(std::uintptr_t v) { return static_cast<unsigned>((v >> 16) & 0xFFFFu); }
// The signed coordinates of a packed point.
inline int GET_X_LPARAM(LPARAM lp) { return static_cast<std::int16_t>(lp & 0xFFFF); }
inline int GET_Y_LPARAM(LPARAM lp) { return static_cast<std::int16_t>((lp >> 16) & 0xFFFF); }
inline int GET_WHEEL_DELTA_WPARAM(WPARAM wp) {
  return static_cast<std::int16_t>((wp >> 16) & 0xFFFF);
}

}  // namespace zt
