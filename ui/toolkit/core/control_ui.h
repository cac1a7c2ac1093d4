// CControlUI: the base of every drawn control. A control owns its state
// (position, visibility, texts, images by description, user data) and paints
// itself in layers (background colour, background image, state images, text,
// border) through small virtual hooks; events arrive through DoEvent and
// travel to the parent when a control does not use them. A control belongs
// to at most one paint manager and one parent; its container owns it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ui/toolkit/core/ui_event.h"
#include "ui/toolkit/gfx/render_context.h"
#include "ui/toolkit/gfx/render_engine.h"
#include "ui/toolkit/gfx/ui_types.h"

namespace zt {

class CPaintManagerUI;
class CControlUI;

using FINDCONTROLPROC = CControlUI* (*)(CControlUI* control, void* data);

class CControlUI {
 public:
  CControlUI();
  virtual ~CControlUI();
  CControlUI(const CControlUI&) = delete;
  CControlUI& operator=(const CControlUI&) = delete;

  // Identity.
  virtual std::string GetName() const;
  virtual void SetName(std::string_view name);
  virtual std::string_view GetClass() const;  // "ControlUI"
  // Cast by interface name ("Control", "Container", "Label", ...); null
  // when the control does not have it.
  virtual void* GetInterface(std::string_view name);
  virtual UINT GetControlFlags() const;
  // What a click (or keyboard activation) does; false when the control is
  // disabled or hidden.
  virtual bool Activate();

  // Tree and manager.
  virtual CPaintManagerUI* GetManager() const;
  // Sets the manager and parent; with init the control's Init runs (once in
  // the control's life).
  virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);
  virtual CControlUI* GetParent() const;

  // Text.
  virtual std::string GetText() const;
  virtual void SetText(std::string_view text);

  // Looks.
  DWORD GetBkColor() const;
  void SetBkColor(DWORD color);
  DWORD GetBorderColor() const;
  void SetBorderColor(DWORD color);
  int GetBorderSize() const;
  void SetBorderSize(int size);
  std::string GetBkImage() const;
  void SetBkImage(std::string_view image);
  // Draws an image description within this control's rectangle; on failure
  // returns false and draws nothing.
  bool DrawImage(CRenderContext& ctx, std::string_view image, std::string_view modify = {});

  // Position. GetPos is the rectangle given by the last layout (client
  // coordinates); SetPos is called by the parent's layout.
  virtual const RECT& GetPos() const;
  virtual void SetPos(RECT rc, bool needInvalidate = true);
  virtual int GetWidth() const;
  virtual int GetHeight() const;
  virtual int GetX() const;
  virtual int GetY() const;
  virtual RECT GetPadding() const;
  virtual void SetPadding(RECT padding);  // outer margins used by layouts
  virtual SIZE GetFixedXY() const;        // offset within the parent for float controls
  virtual void SetFixedXY(SIZE xy);
  virtual int GetFixedWidth() const;  // 0: take what the layout gives
  virtual void SetFixedWidth(int cx);
  virtual int GetFixedHeight() const;
  virtual void SetFixedHeight(int cy);
  virtual int GetMinWidth() const;
  virtual void SetMinWidth(int cx);
  virtual int GetMaxWidth() const;
  virtual void SetMaxWidth(int cx);
  virtual int GetMinHeight() const;
  virtual void SetMinHeight(int cy);
  virtual int GetMaxHeight() const;
  virtual void SetMaxHeight(int cy);
  // The size this control asks of its layout; 0 in a dimension means
  // "stretch". The default is the fixed size.
  virtual SIZE EstimateSize(SIZE available);

  // Tooltip text (kept; shown by windows that support it).
  virtual std::string GetToolTip() const;
  virtual void SetToolTip(std::string_view text);

  // State.
  virtual bool IsVisible() const;  // own flag and every parent's
  virtual void SetVisible(bool visible = true);
  virtual void SetInternVisible(bool visible = true);  // set by a hidden parent
  virtual bool IsEnabled() const;
  virtual void SetEnabled(bool enabled = true);
  virtual bool IsMouseEnabled() const;
  virtual void SetMouseEnabled(bool enabled = true);
  virtual bool IsKeyboardEnabled() const;
  virtual void SetKeyboardEnabled(bool enabled = true);
  virtual bool IsFocused() const;
  virtual void SetFocus();
  virtual bool IsFloat() const;
  virtual void SetFloat(bool isFloat = true);
  virtual bool IsContextMenuUsed() const;
  virtual void SetContextMenuUsed(bool used);

  // Caller data: a string and a pointer-sized tag.
  virtual std::string GetUserData() const;
  virtual void SetUserData(std::string_view data);
  virtual UINT_PTR GetTag() const;
  virtual void SetTag(UINT_PTR tag);

  // Search of the subtree by a predicate (see the UIFIND_* flags).
  virtual CControlUI* FindControl(FINDCONTROLPROC proc, void* data, UINT flags);

  // Repaint requests.
  void Invalidate();
  bool IsUpdateNeeded() const;
  void NeedUpdate();        // this control needs a new layout
  void NeedParentUpdate();  // the parent must lay out again (size changed)

  // Called once when the control joins a manager.
  virtual void Init();
  virtual void DoInit();

  // Events: Event hands the event to DoEvent; DoEvent's default passes
  // mouse, key and wheel events to the parent and turns UIEVENT_TIMER into
  // the "timer" notification and UIEVENT_CONTEXTMENU into "menu" when the
  // control uses a context menu.
  void Event(TEventUI& event);
  virtual void DoEvent(TEventUI& event);
  // A control whose mouse is off takes no mouse event itself: such an event
  // goes on to the parent (and is dropped when there is none). True when the
  // event was one of those, so that a DoEvent can begin with
  // `if (PassOnMouseWhileDisabled(event)) return;`.
  bool PassOnMouseWhileDisabled(TEventUI& event);

  // Layout attributes; unknown names are ignored.
  virtual void SetAttribute(std::string_view name, std::string_view value);
  // Applies "name=\"value\" ..." pairs; returns this control.
  CControlUI* ApplyAttributeList(std::string_view list);

  // Painting, in layers. DoPaint draws everything that lies in rcPaint.
  virtual void DoPaint(CRenderContext& ctx, const RECT& rcPaint);
  virtual void PaintBkColor(CRenderContext& ctx);
  virtual void PaintBkImage(CRenderContext& ctx);
  virtual void PaintStatusImage(CRenderContext& ctx);
  virtual void PaintText(CRenderContext& ctx);
  virtual void PaintBorder(CRenderContext& ctx);

 protected:
  // The paint area of the pass in progress (valid inside DoPaint).
  RECT m_paintRect;
  CPaintManagerUI* m_manager = nullptr;
  CControlUI* m_parent = nullptr;
  std::string m_text;
  std::string m_userData;
  UINT_PTR m_tag = 0;
  RECT m_itemRect;
  RECT m_padding;
  SIZE m_fixedXY;
  SIZE m_fixedSize;
  SIZE m_minSize;
  SIZE m_maxSize;
  bool m_updateNeeded = true;
  bool m_visible = true;
  bool m_internVisible = true;
  bool m_enabled = true;
  bool m_mouseEnabled = true;
  bool m_keyboardEnabled = true;
  bool m_focused = false;
  bool m_float = false;
  bool m_menuUsed = false;
  bool m_inited = false;  // Init has run
  DWORD m_backColor = 0;
  DWORD m_borderColor = 0;
  int m_borderSize = 0;
  std::string m_bkImage;

 private:
  // The name and the tooltip, kept apart once one of them is set: the rows
  // and blocks of a long list have neither, and each inline string would
  // cost every one of them its size.
  struct NamedTexts {
    std::string name;
    std::string toolTip;
  };
  NamedTexts& Named();
  std::unique_ptr<NamedTexts> m_named;
};

}  // namespace zt
