/*
 * Adds link behaviour to a label by testing the pointer against the rectangles in m_links. The
 * index that HitTestLink finds drives the hand cursor, the hot link and the "link" notification,
 * and GetLinkContent turns the same index into the target.
 */
#include "ui/toolkit/controls/text_ui.h"

#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/window/window_api.h"

namespace zt {

CTextUI::CTextUI() { m_textStyle = DT_WORDBREAK; }

std::string_view CTextUI::GetClass() const { return "TextUI"; }

void* CTextUI::GetInterface(std::string_view name) {
  if (name == "Text") return static_cast<CTextUI*>(this);
  return CLabelUI::GetInterface(name);
}

UINT CTextUI::GetControlFlags() const {
  return (IsEnabled() && !m_links.empty()) ? UIFLAG_SETCURSOR : 0;
}

std::string CTextUI::GetLinkContent(int index) const {
  if (index < 0 || index >= static_cast<int>(m_links.size())) return {};
  return m_links[static_cast<size_t>(index)].target;
}

// Links are tried in order, so the lowest index wins where rectangles overlap.
int CTextUI::HitTestLink(POINT pt) const {
  for (size_t i = 0; i < m_links.size(); ++i)
    if (m_links[i].rc.Contains(pt)) return static_cast<int>(i);
  return -1;
}

void CTextUI::DoEvent(TEventUI& event) {
  if (PassOnMouseWhileDisabled(event)) return;
  switch (event.Type) {
    case UIEVENT_SETCURSOR:
      if (HitTestLink(event.ptMouse) >= 0) SetCursorShape(CursorShape::kHand);
      return;
    case UIEVENT_MOUSEMOVE: {
      int hot = HitTestLink(event.ptMouse);
      // Moves within one link cause no repaint; only a change of the hot link does.
      if (hot != m_hotLink) {
        m_hotLink = hot;
        Invalidate();
      }
      break;
    }
    case UIEVENT_MOUSELEAVE:
      if (m_hotLink >= 0) {
        m_hotLink = -1;
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      // A press on a link is kept from the base class. The link fires on release, wherever the
      // press was made.
      if (IsEnabled() && HitTestLink(event.ptMouse) >= 0) return;
      break;
    case UIEVENT_BUTTONUP:
      if (IsEnabled()) {
        int link = HitTestLink(event.ptMouse);
        if (link >= 0) {
          if (m_manager) m_manager->SendNotify(this, "link", static_cast<WPARAM>(link));
          return;
        }
      }
      break;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

}  // namespace zt
