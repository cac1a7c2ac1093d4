#include "ui/controls/horizontal_layout_option_ui.h"

#include <vector>

#include "ui/toolkit/paint_manager_ui.h"

namespace zt {

namespace {

CHorizontalLayoutOptionUI* AsBlock(CControlUI* control) {
  if (control == nullptr) return nullptr;
  return static_cast<CHorizontalLayoutOptionUI*>(
      control->GetInterface(CHorizontalLayoutOptionUI::kInterfaceName));
}

}  // namespace

CHorizontalLayoutOptionUI::~CHorizontalLayoutOptionUI() {
  if (!groupName.empty() && m_pManager != nullptr) m_pManager->RemoveOptionGroup(groupName, this);
}

std::string_view CHorizontalLayoutOptionUI::GetClass() const { return "HorizontalLayoutOptionUI"; }

void* CHorizontalLayoutOptionUI::GetInterface(std::string_view name) {
  if (name == kInterfaceName) return this;
  return CHorizontalLayoutUI::GetInterface(name);
}

void CHorizontalLayoutOptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent,
                                           bool init) {
  if (m_pManager != nullptr && m_pManager != manager && !groupName.empty())
    m_pManager->RemoveOptionGroup(groupName, this);
  CHorizontalLayoutUI::SetManager(manager, parent, init);
  // Only joining a tree (init) joins the group: a block being taken out of
  // the tree for destruction is handed to its manager without it.
  if (init && m_pManager != nullptr && !groupName.empty())
    m_pManager->AddOptionGroup(groupName, this);
}

void CHorizontalLayoutOptionUI::SetGroup(std::string_view name) {
  if (name.empty()) {
    if (groupName.empty()) return;
    // The block leaves the manager's group too, so that the group never
    // holds a block that believes it has none.
    if (m_pManager != nullptr) m_pManager->RemoveOptionGroup(groupName, this);
    groupName.clear();
  } else {
    if (groupName == name) return;
    if (!groupName.empty() && m_pManager != nullptr) m_pManager->RemoveOptionGroup(groupName, this);
    groupName = std::string(name);
  }
  if (!groupName.empty() && m_pManager != nullptr) m_pManager->AddOptionGroup(groupName, this);
  SetSelected(selected);
}

void CHorizontalLayoutOptionUI::SetSelected(bool flag) {
  if (flag == selected) return;
  selected = flag;
  if (selected) {
    buttonState |= UISTATE_SELECTED;
  } else {
    buttonState &= ~UISTATE_SELECTED;
  }
  if (selected && m_pManager != nullptr && !groupName.empty()) {
    if (std::vector<CControlUI*>* group = m_pManager->GetOptionGroup(groupName)) {
      // A copy: selecting the owner list's row runs code that may look at
      // the group while it is walked.
      const std::vector<CControlUI*> members = *group;
      for (CControlUI* member : members) {
        if (member == this) {
          if (ownerList != nullptr) ownerList->SelectItem(blockIndex, false);
        } else if (CHorizontalLayoutOptionUI* other = AsBlock(member)) {
          other->SetSelected(false);
        }
      }
    }
  }
  Invalidate();
}

void CHorizontalLayoutOptionUI::SetSelectedImage(std::string_view image) {
  selectedImage = std::string(image);
  Invalidate();
}

void CHorizontalLayoutOptionUI::SetOwnerList(CListUI* list) {
  if (ownerList != nullptr) return;
  ownerList = list;
  if (groupName.empty() || m_pManager == nullptr) return;
  std::vector<CControlUI*>* group = m_pManager->GetOptionGroup(groupName);
  if (group == nullptr) return;
  // One pass over the group hands the list on: the members that receive it
  // would each only pass it to members that already have it.
  for (CControlUI* member : *group) {
    CHorizontalLayoutOptionUI* other = AsBlock(member);
    if (other != nullptr && other != this && other->ownerList == nullptr) other->ownerList = list;
  }
}

bool CHorizontalLayoutOptionUI::Activate() {
  if (groupName.empty()) {
    SetSelected(!selected);
    return true;
  }
  SetSelected(true);
  // The click is reported as a click on the row the block stands for; with
  // no owner list or no selected row there is nothing to report.
  if (ownerList != nullptr && m_pManager != nullptr) {
    if (CControlUI* row = ownerList->GetItemAt(ownerList->GetCurSel())) {
      m_pManager->SendNotify(row, "itemclick");
    }
  }
  return true;
}

void CHorizontalLayoutOptionUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      Invalidate();
      break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (m_rcItem.Contains(event.ptMouse) && IsEnabled()) {
        buttonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      if ((buttonState & UISTATE_CAPTURED) != 0) {
        if (m_rcItem.Contains(event.ptMouse)) Activate();
        buttonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
      }
      return;
    case UIEVENT_RBUTTONDOWN:
      if (IsEnabled()) {
        Activate();
        Invalidate();
      }
      return;
    default:
      break;
  }
  CHorizontalLayoutUI::DoEvent(event);
}

void CHorizontalLayoutOptionUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "group") {
    SetGroup(value);
  } else if (name == "selected") {
    SetSelected(value == "true");
  } else if (name == "selectedimage") {
    SetSelectedImage(value);
  } else {
    CHorizontalLayoutUI::SetAttribute(name, value);
  }
}

void CHorizontalLayoutOptionUI::PaintStatusImage(CRenderContext& ctx) {
  buttonState &= ~UISTATE_PUSHED;
  if ((buttonState & UISTATE_SELECTED) != 0 && !selectedImage.empty()) {
    if (!DrawImage(ctx, selectedImage)) selectedImage.clear();
  }
  CHorizontalLayoutUI::PaintStatusImage(ctx);
}

}  // namespace zt
