// CContainerUI: a control that owns an ordered list of child controls,
// stacks them over its inner area (its rectangle less the inset) and can
// scroll its content vertically and horizontally. Layout containers derive
// from it and replace SetPos. Children are deleted with the container (or
// when removed, unless auto-destroy is switched off). A container that
// scrolls vertically owns a scrollbar (CScrollBarUI), shown along the right
// of its inner area while the content does not fit; the inner area then
// leaves room for it.
#pragma once

#include <vector>

#include "ui/toolkit/core/control_ui.h"

namespace zt {

class CScrollBarUI;

// The item operations of a container; lists implement them too.
class IContainerUI {
 public:
  virtual ~IContainerUI() = default;
  virtual CControlUI* GetItemAt(int index) const = 0;
  virtual int GetItemIndex(CControlUI* control) const = 0;
  virtual bool SetItemIndex(CControlUI* control, int index) = 0;
  virtual int GetCount() const = 0;
  virtual bool Add(CControlUI* control) = 0;
  virtual bool AddAt(CControlUI* control, int index) = 0;
  virtual bool Remove(CControlUI* control) = 0;
  virtual bool RemoveAt(int index) = 0;
  virtual void RemoveAll() = 0;
};

class CContainerUI : public CControlUI, public IContainerUI {
 public:
  CContainerUI();
  ~CContainerUI() override;

  std::string_view GetClass() const override;          // "ContainerUI"
  void* GetInterface(std::string_view name) override;  // also "Container", "IContainer"

  // IContainerUI. Add and AddAt attach the child to this container's
  // manager; Remove and RemoveAt delete it when auto-destroy is on.
  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;
  bool SetItemIndex(CControlUI* control, int index) override;
  int GetCount() const override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control) override;
  bool RemoveAt(int index) override;
  void RemoveAll() override;

  bool IsAutoDestroy() const;
  void SetAutoDestroy(bool autoDestroy);
  // Delayed destruction: removed children are deleted when the window is
  // idle, so a control may remove itself from inside its own event.
  bool IsDelayedDestroy() const;
  void SetDelayedDestroy(bool delayed);

  RECT GetInset() const;
  void SetInset(RECT inset);  // inner margins
  int GetChildPadding() const;
  void SetChildPadding(int padding);  // gap between children of a layout
  bool IsMouseChildEnabled() const;
  void SetMouseChildEnabled(bool enabled = true);

  // Scrolling. The range is what the content needs beyond the visible area.
  void EnableScrollBar(bool vertical = true, bool horizontal = false);
  bool IsVScrollEnabled() const { return m_verticalScroll; }
  bool IsHScrollEnabled() const { return m_horizontalScroll; }
  virtual SIZE GetScrollPos() const;
  virtual SIZE GetScrollRange() const;
  virtual void SetScrollPos(SIZE pos);
  virtual void LineUp();
  virtual void LineDown();
  virtual void PageUp();
  virtual void PageDown();
  virtual void HomeUp();
  virtual void EndDown();
  int GetScrollLineSize() const { return m_scrollLine; }
  // The vertical scrollbar (null unless vertical scrolling is enabled); it
  // is shown only while the content does not fit.
  CScrollBarUI* GetVerticalScrollBar() const { return m_verticalScrollBar; }
  // The rectangle inside which children are laid out and clipped.
  RECT GetInnerRect() const;

  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  void SetMouseEnabled(bool enabled = true) override;
  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  CControlUI* FindControl(FINDCONTROLPROC proc, void* data, UINT flags) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoEvent(TEventUI& event) override;
  void DoPaint(CRenderContext& ctx, const RECT& rcPaint) override;
  void SetAttribute(std::string_view name, std::string_view value) override;

  // Finds a direct or deeper child by name.
  CControlUI* FindSubControl(std::string_view name);

 protected:
  // Paints the visible children that meet `rcTemp` (the part of this
  // container being painted).
  void PaintChildren(CRenderContext& ctx, const RECT& rcTemp);
  // Places a float child by its fixed offset and size within this container.
  void SetFloatPos(int index);
  // Records the content size after a layout and clamps the scroll position.
  void ProcessScrollBar(RECT inner, int cxRequired, int cyRequired);

  std::vector<CControlUI*> m_items;
  RECT m_inset;
  int m_childPadding = 0;
  bool m_autoDestroy = true;
  bool m_delayedDestroy = true;
  bool m_mouseChildEnabled = true;
  bool m_verticalScroll = false;
  bool m_horizontalScroll = false;
  SIZE m_scrollPos;
  SIZE m_scrollRange;
  int m_scrollLine = 8;

 private:
  // Applies the window's "VScrollBar" defaults and "vscrollbarstyle".
  void StyleScrollBar();
  CScrollBarUI* m_verticalScrollBar = nullptr;
  bool m_verticalScrollBarShown = false;
  bool m_scrollBarStyled = false;
  std::string m_verticalScrollBarStyle;
};

}  // namespace zt
