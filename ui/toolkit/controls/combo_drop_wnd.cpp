/*
 * Shows a combo's rows in a popup window of its own. Open builds a body, borrows the rows from the
 * combo, measures them, places the window and creates it; WM_CREATE then attaches the body to the
 * window's paint manager. Rows always belong to the combo, so each way out (failed creation,
 * destruction, Detach) must give them back first. Closing runs through Close and ends in
 * OnFinalMessage, which tells the combo and deletes the window object.
 */
#include "ui/toolkit/controls/combo_drop_wnd.h"

#include <algorithm>

#include "ui/toolkit/controls/combo_ui.h"
#include "ui/toolkit/core/vertical_layout_ui.h"
#include "ui/toolkit/gfx/stock_colors.h"
#include "ui/toolkit/window/window_api.h"

namespace zt {

// The scrolling body of the drop-down. It lays out and paints the combo's
// rows while the drop-down is open, without owning them.
class CComboBodyUI : public CVerticalLayoutUI {
 public:
  // Auto-destroy is off because the rows belong to the combo.
  explicit CComboBodyUI(CComboUI* owner) : m_owner(owner) {
    SetAutoDestroy(false);
    EnableScrollBar(true, false);
  }
  // Emptied before the base destructor runs, so it finds no rows to handle.
  ~CComboBodyUI() override { m_items.clear(); }

  std::string_view GetClass() const override { return "ComboBodyUI"; }

  // Takes the combo's rows into this body (and its paint manager).
  void Borrow(CPaintManagerUI* manager) {
    for (int i = 0; i < m_owner->GetCount(); ++i) {
      CControlUI* row = m_owner->GetItemAt(i);
      // The combo keeps its own list; only the row's manager and parent change while it is
      // borrowed.
      row->SetManager(manager, this, false);
      m_items.push_back(row);
    }
  }

  // Gives the rows back to the combo and its paint manager.
  void GiveBack(CPaintManagerUI* manager) {
    // Clearing the list at the end makes a repeated call harmless, which the several closing paths
    // rely on.
    for (CControlUI* row : m_items) {
      manager->ReapObjects(row);
      if (m_owner != nullptr) row->SetManager(m_owner->GetManager(), m_owner, false);
    }
    m_items.clear();
  }

  // The height that shows every visible row.
  int ContentHeight() {
    // Padding is counted once per visible row, the last included: insets of 1 and 1 with three
    // rows of 20 and padding 2 give 2 + 3 * 22 = 68.
    int height = m_inset.top + m_inset.bottom;
    for (CControlUI* row : m_items) {
      if (!row->IsVisible()) continue;
      height += row->EstimateSize(SIZE{0, 0}).cy + m_childPadding;
    }
    return height;
  }

 private:
  CComboUI* m_owner;
};

CComboDropWnd::CComboDropWnd(CComboUI* owner) : m_owner(owner) {}

const char* CComboDropWnd::GetWindowClassName() const { return "ComboWnd"; }

CComboDropWnd* CComboDropWnd::Open(CComboUI* owner) {
  CPaintManagerUI* ownerPm = owner->GetManager();
  HWND ownerWnd = ownerPm->GetPaintWindow();
  const RECT rc = owner->GetPos();
  auto* window = new CComboDropWnd(owner);

  // The body exists before the window so that its height is known.
  window->m_body = new CComboBodyUI(owner);
  window->m_body->SetBkColor(stock_colors::kDropBoxBk);
  window->m_body->SetBorderColor(stock_colors::kDropBoxBorder);
  window->m_body->SetBorderSize(1);
  window->m_body->SetInset(RECT{1, 1, 1, 1});
  const std::string attributes = owner->GetDropBoxAttributeList();
  // Applied after the stock colours, border and inset, so the combo's attributes can override
  // them.
  if (!attributes.empty()) window->m_body->ApplyAttributeList(attributes);

  const SIZE box = owner->GetDropBoxSize();
  const int width = box.cx > 0 ? box.cx : rc.Width();
  window->m_pm.UseParentResource(ownerPm);
  window->m_body->Borrow(&window->m_pm);
  int height = window->m_body->ContentHeight();
  // The box height is only an upper limit: content of 68 with a limit of 40 gives 40, but content
  // of 30 stays 30.
  if (box.cy > 0) height = std::min(height, box.cy);
  height = std::max(height, 2);

  POINT below{rc.left, rc.bottom};
  ClientToScreen(ownerWnd, &below);
  POINT above{rc.left, rc.top};
  ClientToScreen(ownerWnd, &above);
  const RECT work = GetMonitorWorkArea(ownerWnd);
  int y = below.y;
  // Opens upwards only if it overflows below and fits above. With a work area of 0 to 1000, a
  // combo from 950 to 970 and a height of 100, the bottom would be 1070, so y becomes 850. If
  // neither side fits, it stays below.
  if (y + height > work.bottom && above.y - height >= work.top) y = above.y - height;

  if (window->Create(ownerWnd, "", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, below.x, y, width,
                     height) == nullptr) {
    // The rows must go back before the body or the window is deleted.
    window->m_body->GiveBack(&window->m_pm);
    // Once attached, the body belongs to the paint manager.
    if (window->m_pm.GetRoot() != window->m_body) delete window->m_body;
    delete window;
    return nullptr;
  }
  window->EnsureVisible(owner->GetCurSel());
  return window;
}

LRESULT CComboDropWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE:
      m_pm.Init(GetHWND());
      m_pm.AttachDialog(m_body);
      m_pm.AddNotifier(this);
      return 0;
    case WM_KILLFOCUS:
      // Clicking anywhere else ends the choice.
      if (!m_closing) {
        m_closing = true;
        Close(0);
      }
      break;
    case WM_KEYDOWN:
      if (m_owner != nullptr) {
        if (wParam == VK_ESCAPE || wParam == VK_RETURN) {
          m_closing = true;
          // The result is 1 for a confirmed choice and 0 for a cancelled one.
          Close(wParam == VK_RETURN ? 1 : 0);
          return 0;
        }
        if (wParam == VK_UP || wParam == VK_DOWN) {
          TEventUI event;
          event.Type = UIEVENT_KEYDOWN;
          event.pSender = m_owner;
          event.chKey = static_cast<unsigned int>(wParam);
          // The combo handles the arrow keys itself, so the selection logic stays there.
          m_owner->Event(event);
          return 0;
        }
      }
      break;
    case WM_DESTROY:
      // Rows leave before the paint manager sees this message below.
      if (m_body != nullptr) m_body->GiveBack(&m_pm);
      break;
    default:
      break;
  }
  LRESULT lRes = 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CComboDropWnd::OnFinalMessage(HWND /*hWnd*/) {
  // Does nothing if WM_DESTROY has already returned the rows.
  if (m_body != nullptr) m_body->GiveBack(&m_pm);
  m_pm.RemoveNotifier(this);
  if (m_owner != nullptr) m_owner->OnDropClosed();
  // Must stay last, as no member may be used afterwards.
  delete this;
}

void CComboDropWnd::Notify(TNotifyUI& msg) {
  if (msg.sType == "itemclick" && !m_closing) {
    m_closing = true;
    Close(1);
  }
}

// Cuts the link to the combo: later messages skip the owner, and OnFinalMessage no longer calls
// it.
void CComboDropWnd::Detach() {
  if (m_body != nullptr) m_body->GiveBack(&m_pm);
  m_owner = nullptr;
}

void CComboDropWnd::EnsureVisible(int index) {
  if (m_body == nullptr || index < 0 || index >= m_body->GetCount()) return;
  // Positions are read next, so the layout must be current.
  m_pm.UpdateLayout();
  const RECT item = m_body->GetItemAt(index)->GetPos();
  const RECT inner = m_body->GetInnerRect();
  SIZE pos = m_body->GetScrollPos();
  if (item.top < inner.top) pos.cy -= inner.top - item.top;
  // Scrolls just far enough: an item ending at 141 in an area ending at 101 adds 40.
  if (item.bottom > inner.bottom) pos.cy += item.bottom - inner.bottom;
  m_body->SetScrollPos(pos);
}

void CComboDropWnd::Scroll(bool up) {
  if (m_body == nullptr) return;
  if (up) {
    m_body->LineUp();
  } else {
    m_body->LineDown();
  }
}

}  // namespace zt
