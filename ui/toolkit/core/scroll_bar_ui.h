// CScrollBarUI: the vertical scrollbar of a scrolling container (a list's
// body, a layout with "vscrollbar"). It shows where the visible part lies
// in the content and moves it: dragging the thumb scrolls with the pointer,
// a press on the track above or below the thumb scrolls a page, the wheel
// scrolls as over the content. The container owns it, places it along its
// right inner edge while the content does not fit (hidden otherwise) and
// keeps its range and position; the scrollbar changes the position only
// through the container's SetScrollPos.
//
// Look ("VScrollBar" default attributes of the window, then the
// container's "vscrollbarstyle" list): "width" (default 12), "bkcolor" and
// "bkimage" for the track, "thumbnormalimage", "thumbhotimage",
// "thumbpushedimage" (image descriptions drawn over the thumb's rectangle;
// a missing state falls back to the normal image), "thumbcolor" for a plain
// thumb when there is no image, and "thumbminsize" (default 16). Without
// images the track is #FFE6E9EE and the thumb #FFB4BCC7.
#pragma once

#include "ui/toolkit/core/control_ui.h"
#include "ui/toolkit/gfx/stock_colors.h"

namespace zt {

class CContainerUI;

class CScrollBarUI : public CControlUI {
 public:
  explicit CScrollBarUI(CContainerUI* owner);

  std::string_view GetClass() const override;          // "ScrollBarUI"
  void* GetInterface(std::string_view name) override;  // also "ScrollBar"
  CContainerUI* GetOwner() const { return m_owner; }

  // Content beyond the visible part (pixels) and the scrolled offset.
  int GetScrollRange() const { return m_range; }
  int GetScrollPos() const { return m_pos; }
  void SetScrollRange(int range);
  void SetScrollPos(int pos);
  // The thumb, in client coordinates (empty when there is nothing to scroll).
  RECT GetThumbRect() const;
  UINT GetThumbState() const { return m_thumbState; }

  // A press on the scrollbar leaves the keyboard focus where it was.
  void SetFocus() override {}
  void DoEvent(TEventUI& event) override;
  void SetAttribute(std::string_view name, std::string_view value) override;
  void PaintStatusImage(CRenderContext& ctx) override;

 private:
  // The scroll position that puts the thumb's top at `thumbTop`.
  int PosFromThumbTop(int thumbTop) const;
  void ScrollOwnerTo(int pos);

  CContainerUI* m_owner;
  int m_range = 0;
  int m_pos = 0;
  int m_thumbMin = 16;
  UINT m_thumbState = 0;  // UISTATE_HOT, UISTATE_CAPTURED (dragged)
  int m_dragOffset = 0;   // pointer y less the thumb's top while dragged
  DWORD m_thumbColor = stock_colors::kScrollThumb;
  std::string m_thumbNormalImage;
  std::string m_thumbHotImage;
  std::string m_thumbPushedImage;
};

}  // namespace zt
