// CComboUI: a drop-down list. Its rows (list elements added as children) are
// not drawn in the control, which shows only the selected row's text over its
// state image; a press opens the drop-down window (CComboDropWnd) that shows
// the rows below the control (above it when the screen ends). Choosing a row
// selects it and closes the drop-down. The combo is the rows' owner: it keeps
// the selection, sends "itemselect" (wParam: new index, lParam: old) when it
// changes, and "dropdown" when the drop-down opens. Up and Down keys and the
// wheel move the selection without opening it.
#pragma once

#include "ui/toolkit/controls/list_interfaces.h"
#include "ui/toolkit/core/container_ui.h"
#include "ui/toolkit/gfx/state_images.h"

namespace zt {

class CComboDropWnd;

class CComboUI : public CContainerUI, public IListOwnerUI {
 public:
  CComboUI();
  ~CComboUI() override;

  std::string_view GetClass() const override;          // "ComboUI"
  void* GetInterface(std::string_view name) override;  // also "Combo", "IListOwner"
  UINT GetControlFlags() const override;

  // Opens the drop-down; false when disabled or hidden.
  bool Activate() override;
  bool IsDropped() const { return m_window != nullptr; }
  // Closes an open drop-down at once.
  void CloseDropDown();
  // The drop-down window while it is open (null otherwise).
  CComboDropWnd* GetDropWindow() const { return m_window; }

  // The selected row's text (empty without a selection).
  std::string GetText() const override;
  void SetEnabled(bool enabled = true) override;

  // Rows.
  bool SetItemIndex(CControlUI* control, int index) override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control) override;
  bool RemoveAt(int index) override;
  void RemoveAll() override;

  // IListOwnerUI.
  TListInfoUI* GetListInfo() override;
  int GetCurSel() const override;
  bool SelectItem(int index, bool bTakeFocus = false) override;
  void DoEvent(TEventUI& event) override;

  // The drop-down: "dropbox" attributes apply to its body, "dropboxsize" is
  // its width (0: the combo's) and greatest height.
  std::string GetDropBoxAttributeList() const;
  void SetDropBoxAttributeList(std::string_view list);
  SIZE GetDropBoxSize() const;
  void SetDropBoxSize(SIZE size);

  RECT GetTextPadding() const;
  void SetTextPadding(RECT padding);
  void SetNormalImage(std::string_view image);
  void SetHotImage(std::string_view image);
  void SetPushedImage(std::string_view image);
  void SetFocusedImage(std::string_view image);
  void SetDisabledImage(std::string_view image);
  void SetItemShowHtml(bool showHtml = true);

  SIZE EstimateSize(SIZE available) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  CControlUI* FindControl(FINDCONTROLPROC proc, void* data, UINT flags) override;
  void SetAttribute(std::string_view name, std::string_view value) override;
  void DoPaint(CRenderContext& ctx, const RECT& rcPaint) override;
  void PaintStatusImage(CRenderContext& ctx) override;
  void PaintText(CRenderContext& ctx) override;

 private:
  friend class CComboDropWnd;
  void OnDropClosed();
  int FindSelectable(int start, bool forward) const;
  void Reindex(int from);

  CComboDropWnd* m_window = nullptr;
  int m_curSel = -1;
  TListInfoUI m_ListInfo;
  RECT m_textPadding;
  SIZE m_dropBoxSize{0, 150};
  std::string m_dropBoxAttributes;
  UINT m_buttonState = 0;
  CStateImages m_images{ImageState::kNormal, ImageState::kHot, ImageState::kPushed,
                        ImageState::kFocused, ImageState::kDisabled};
};

}  // namespace zt
