/*
 * Adds a selected state to a button and keeps it exclusive within a named group. The manager holds
 * the member list of each group, so an option has to register when it gains a manager or a group
 * name and deregister before it loses either. Clicks, attributes and group changes all pass
 * through one state setter, which clears the other members and sends the notification. Painting
 * then prefers the selected look and falls back to the button's own.
 */
#include "ui/toolkit/controls/option_ui.h"

#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/attribute_parse.h"

namespace zt {

COptionUI::COptionUI() = default;

// Leaves the group so that the manager's list keeps no pointer to a destroyed option.
COptionUI::~COptionUI() {
  if (!m_groupName.empty() && m_manager != nullptr) m_manager->RemoveOptionGroup(m_groupName, this);
}

std::string_view COptionUI::GetClass() const { return "OptionUI"; }

void* COptionUI::GetInterface(std::string_view name) {
  if (name == "Option") return static_cast<COptionUI*>(this);
  return CButtonUI::GetInterface(name);
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // The old manager must be left before the base call, while m_manager still points to it.
  if (m_manager != nullptr && m_manager != manager && !m_groupName.empty())
    m_manager->RemoveOptionGroup(m_groupName, this);
  CButtonUI::SetManager(manager, parent, init);
  // Only joining a tree (init) joins the group: an option being taken out
  // of the tree for destruction is handed to its manager without it, so
  // the group never lists a control that is about to be deleted.
  if (init && m_manager != nullptr && !m_groupName.empty())
    m_manager->AddOptionGroup(m_groupName, this);
}

std::string COptionUI::GetGroup() const { return m_groupName; }

void COptionUI::SetGroup(std::string_view group) {
  if (group == m_groupName) return;
  // Leaving uses the old name, so it has to come before the assignment.
  if (!m_groupName.empty() && m_manager != nullptr) m_manager->RemoveOptionGroup(m_groupName, this);
  m_groupName = std::string(group);
  if (!m_groupName.empty() && m_manager != nullptr) m_manager->AddOptionGroup(m_groupName, this);
  // Joining a group with a selection keeps the group's one-selection rule.
  if (m_selected) {
    // Selected returns early when the state is unchanged, so the flag is reset first to make it
    // run and clear the other members, without notifications.
    m_selected = false;
    Selected(true, false);
  }
}

bool COptionUI::IsSelected() const { return m_selected; }

// Recursion ends after one level, because a member being cleared skips the group branch. With
// notifications on, the cleared option reports before the one that was selected.
void COptionUI::Selected(bool selected, bool sendNotify) {
  if (m_selected == selected) return;
  m_selected = selected;
  if (selected)
    m_buttonState |= UISTATE_SELECTED;
  else
    m_buttonState &= ~UISTATE_SELECTED;
  if (m_manager != nullptr) {
    if (!m_groupName.empty() && selected) {
      if (std::vector<CControlUI*>* group = m_manager->GetOptionGroup(m_groupName)) {
        // Works on a copy, since a notification sent inside the loop may lead to options joining
        // or leaving the group.
        std::vector<CControlUI*> members = *group;
        for (CControlUI* c : members) {
          if (c == this) continue;
          if (auto* option = static_cast<COptionUI*>(c->GetInterface("Option")))
            option->Selected(false, sendNotify);
        }
      }
    }
    if (sendNotify) m_manager->SendNotify(this, "selectchanged");
  }
  Invalidate();
}

// Activating a grouped option that is already selected changes nothing, so a click cannot leave
// its group without a selection.
bool COptionUI::Activate() {
  if (!CButtonUI::Activate()) return false;
  if (!m_groupName.empty())
    Selected(true);
  else
    Selected(!m_selected);
  return true;
}

void COptionUI::SetEnabled(bool enabled) {
  CButtonUI::SetEnabled(enabled);
  // Assigns rather than adds, so the selected bit replaces all other state bits.
  if (!enabled && m_selected) m_buttonState = UISTATE_SELECTED;
}

std::string COptionUI::GetSelectedImage() const { return m_selectedImage; }
void COptionUI::SetSelectedImage(std::string_view image) {
  m_selectedImage = std::string(image);
  Invalidate();
}
std::string COptionUI::GetSelectedHotImage() const { return m_selectedHotImage; }
void COptionUI::SetSelectedHotImage(std::string_view image) {
  m_selectedHotImage = std::string(image);
  Invalidate();
}
void COptionUI::SetSelectedTextColor(DWORD color) { m_selectedTextColor = color; }
DWORD COptionUI::GetSelectedTextColor() const { return m_selectedTextColor; }
void COptionUI::SetSelectedBkColor(DWORD color) { m_selectedBkColor = color; }
DWORD COptionUI::GetSelectedBkColor() const { return m_selectedBkColor; }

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

// The hot image is tried first, then the selected image. If either is drawn or a selected color is
// set, the foreground image goes on top and the button's look is skipped; a color of 0 counts as
// unset.
void COptionUI::PaintStatusImage(CRenderContext& ctx) {
  if (m_selected) {
    if (m_selectedBkColor) CRenderEngine::DrawColor(ctx, m_paintRect, m_selectedBkColor);
    bool drawn = false;
    if ((m_buttonState & UISTATE_HOT) && !m_selectedHotImage.empty())
      drawn = DrawImage(ctx, m_selectedHotImage);
    if (!drawn && !m_selectedImage.empty()) drawn = DrawImage(ctx, m_selectedImage);
    if (drawn || m_selectedBkColor) {
      if (!m_foreImage.empty()) DrawImage(ctx, m_foreImage);
      return;
    }
  }
  CButtonUI::PaintStatusImage(ctx);
}

void COptionUI::PaintText(CRenderContext& ctx) {
  if (m_selected && m_selectedTextColor) {
    // The normal text color is swapped out for this one call and then restored.
    DWORD saved = m_textColor;
    m_textColor = m_selectedTextColor;
    CLabelUI::PaintText(ctx);
    m_textColor = saved;
    return;
  }
  CButtonUI::PaintText(ctx);
}

}  // namespace zt
