#include "ui/toolkit/controls/option_ui.h"

#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/attribute_parse.h"

namespace zt {

COptionUI::COptionUI() = default;

COptionUI::~COptionUI() {
  if (!m_sGroupName.empty() && m_pManager != nullptr)
    m_pManager->RemoveOptionGroup(m_sGroupName, this);
}

std::string_view COptionUI::GetClass() const { return "OptionUI"; }

void* COptionUI::GetInterface(std::string_view name) {
  if (name == "Option") return static_cast<COptionUI*>(this);
  return CButtonUI::GetInterface(name);
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  if (m_pManager != nullptr && m_pManager != manager && !m_sGroupName.empty())
    m_pManager->RemoveOptionGroup(m_sGroupName, this);
  CButtonUI::SetManager(manager, parent, init);
  // Only joining a tree (init) joins the group: an option being taken out
  // of the tree for destruction is handed to its manager without it, so
  // the group never lists a control that is about to be deleted.
  if (init && m_pManager != nullptr && !m_sGroupName.empty())
    m_pManager->AddOptionGroup(m_sGroupName, this);
}

std::string COptionUI::GetGroup() const { return m_sGroupName; }

void COptionUI::SetGroup(std::string_view group) {
  if (group == m_sGroupName) return;
  if (!m_sGroupName.empty() && m_pManager != nullptr)
    m_pManager->RemoveOptionGroup(m_sGroupName, this);
  m_sGroupName = std::string(group);
  if (!m_sGroupName.empty() && m_pManager != nullptr)
    m_pManager->AddOptionGroup(m_sGroupName, this);
  // Joining a group with a selection keeps the group's one-selection rule.
  if (m_bSelected) {
    m_bSelected = false;
    Selected(true, false);
  }
}

bool COptionUI::IsSelected() const { return m_bSelected; }

void COptionUI::Selected(bool selected, bool sendNotify) {
  if (m_bSelected == selected) return;
  m_bSelected = selected;
  if (selected)
    m_uButtonState |= UISTATE_SELECTED;
  else
    m_uButtonState &= ~UISTATE_SELECTED;
  if (m_pManager != nullptr) {
    if (!m_sGroupName.empty() && selected) {
      if (std::vector<CControlUI*>* group = m_pManager->GetOptionGroup(m_sGroupName)) {
        std::vector<CControlUI*> members = *group;
        for (CControlUI* c : members) {
          if (c == this) continue;
          if (auto* option = static_cast<COptionUI*>(c->GetInterface("Option")))
            option->Selected(false, sendNotify);
        }
      }
    }
    if (sendNotify) m_pManager->SendNotify(this, "selectchanged");
  }
  Invalidate();
}

bool COptionUI::Activate() {
  if (!CButtonUI::Activate()) return false;
  if (!m_sGroupName.empty())
    Selected(true);
  else
    Selected(!m_bSelected);
  return true;
}

void COptionUI::SetEnabled(bool enabled) {
  CButtonUI::SetEnabled(enabled);
  if (!enabled && m_bSelected) m_uButtonState = UISTATE_SELECTED;
}

std::string COptionUI::GetSelectedImage() const { return m_sSelectedImage; }
void COptionUI::SetSelectedImage(std::string_view image) {
  m_sSelectedImage = std::string(image);
  Invalidate();
}
std::string COptionUI::GetSelectedHotImage() const { return m_sSelectedHotImage; }
void COptionUI::SetSelectedHotImage(std::string_view image) {
  m_sSelectedHotImage = std::string(image);
  Invalidate();
}
void COptionUI::SetSelectedTextColor(DWORD color) { m_dwSelectedTextColor = color; }
DWORD COptionUI::GetSelectedTextColor() const { return m_dwSelectedTextColor; }
void COptionUI::SetSelectedBkColor(DWORD color) { m_dwSelectedBkColor = color; }
DWORD COptionUI::GetSelectedBkColor() const { return m_dwSelectedBkColor; }

SIZE COptionUI::EstimateSize(SIZE available) { return CButtonUI::EstimateSize(available); }

void COptionUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "group") {
    SetGroup(value);
  } else if (name == "selected") {
    Selected(ParseBool(value), false);
  } else if (name == "selectedimage") {
    SetSelectedImage(value);
  } else if (name == "selectedhotimage") {
    SetSelectedHotImage(value);
  } else if (name == "selectedtextcolor") {
    SetSelectedTextColor(ParseColor(value));
  } else if (name == "selectedbkcolor") {
    SetSelectedBkColor(ParseColor(value));
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

void COptionUI::PaintStatusImage(CRenderContext& ctx) {
  if (m_bSelected) {
    if (m_dwSelectedBkColor) CRenderEngine::DrawColor(ctx, m_rcPaint, m_dwSelectedBkColor);
    bool drawn = false;
    if ((m_uButtonState & UISTATE_HOT) && !m_sSelectedHotImage.empty())
      drawn = DrawImage(ctx, m_sSelectedHotImage);
    if (!drawn && !m_sSelectedImage.empty()) drawn = DrawImage(ctx, m_sSelectedImage);
    if (drawn || m_dwSelectedBkColor) {
      if (!m_sForeImage.empty()) DrawImage(ctx, m_sForeImage);
      return;
    }
  }
  CButtonUI::PaintStatusImage(ctx);
}

void COptionUI::PaintText(CRenderContext& ctx) {
  if (m_bSelected && m_dwSelectedTextColor) {
    DWORD saved = m_dwTextColor;
    m_dwTextColor = m_dwSelectedTextColor;
    CLabelUI::PaintText(ctx);
    m_dwTextColor = saved;
    return;
  }
  CButtonUI::PaintText(ctx);
}

}  // namespace zt
