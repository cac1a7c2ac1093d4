#include "ui/controls/horizontal_layout_option_ui.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ui/controls/block_widths.h"

#include "ui/toolkit/core/paint_manager_ui.h"

namespace zt {

namespace {

CHorizontalLayoutOptionUI* AsBlock(CControlUI* control) {
  if (control == nullptr) return nullptr;
  return static_cast<CHorizontalLayoutOptionUI*>(
      control->GetInterface(CHorizontalLayoutOptionUI::kInterfaceName));
}

// True when `rc` lies wholly outside the client area of the window of `pm`;
// false while the window has no size yet.
bool OutsideClient(const CPaintManagerUI* pm, RECT rc) {
  if (pm == nullptr) return false;
  const SIZE client = pm->GetClientSize();
  if (client.cx <= 0 || client.cy <= 0) return false;
  return rc.bottom <= 0 || rc.top >= client.cy || rc.right <= 0 || rc.left >= client.cx;
}

}  // namespace

CHorizontalLayoutOptionUI::~CHorizontalLayoutOptionUI() {
  if (!groupName.empty() && m_manager != nullptr) m_manager->RemoveOptionGroup(groupName, this);
}

std::string_view CHorizontalLayoutOptionUI::GetClass() const { return "HorizontalLayoutOptionUI"; }

void* CHorizontalLayoutOptionUI::GetInterface(std::string_view name) {
  if (name == kInterfaceName) return this;
  return CHorizontalLayoutUI::GetInterface(name);
}

void CHorizontalLayoutOptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent,
                                           bool init) {
  if (m_manager != nullptr && m_manager != manager && !groupName.empty())
    m_manager->RemoveOptionGroup(groupName, this);
  CHorizontalLayoutUI::SetManager(manager, parent, init);
  // Only joining a tree (init) joins the group: a block being taken out of
  // the tree for destruction is handed to its manager without it.
  if (init && m_manager != nullptr && !groupName.empty())
    m_manager->AddOptionGroup(groupName, this);
}

void CHorizontalLayoutOptionUI::SetGroup(std::string_view name) {
  if (name.empty()) {
    if (groupName.empty()) return;
    // The block leaves the manager's group too, so that the group never
    // holds a block that believes it has none.
    if (m_manager != nullptr) m_manager->RemoveOptionGroup(groupName, this);
    groupName.clear();
  } else {
    if (groupName == name) return;
    if (!groupName.empty() && m_manager != nullptr) m_manager->RemoveOptionGroup(groupName, this);
    groupName = std::string(name);
  }
  if (!groupName.empty() && m_manager != nullptr) m_manager->AddOptionGroup(groupName, this);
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
  if (selected && m_manager != nullptr && !groupName.empty()) {
    if (std::vector<CControlUI*>* group = m_manager->GetOptionGroup(groupName)) {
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
  if (groupName.empty() || m_manager == nullptr) return;
  std::vector<CControlUI*>* group = m_manager->GetOptionGroup(groupName);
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
  if (ownerList != nullptr && m_manager != nullptr) {
    if (CControlUI* row = ownerList->GetItemAt(ownerList->GetCurSel())) {
      m_manager->SendNotify(row, "itemclick");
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
      if (m_itemRect.Contains(event.ptMouse) && IsEnabled()) {
        buttonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      if ((buttonState & UISTATE_CAPTURED) != 0) {
        if (m_itemRect.Contains(event.ptMouse)) Activate();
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

void CHorizontalLayoutOptionUI::SetDeferredContent(
    std::function<void(CHorizontalLayoutOptionUI&)> maker) {
  deferredContent = std::move(maker);
  // A block already placed in view makes its children in the next layout.
  if (deferredContent) NeedUpdate();
}

void CHorizontalLayoutOptionUI::SetPos(RECT rc, bool needInvalidate) {
  // A block outside the window (a disk of the bar scrolled away) takes its
  // place but leaves its children where they are: nothing of them can be
  // drawn or hit there, and every layout places the whole tree again, so
  // they are placed in the pass that brings the block into view.
  if (OutsideClient(m_manager, rc)) {
    CControlUI::SetPos(rc, needInvalidate);
    return;
  }
  if (deferredContent) {
    // Taken out first: the maker runs once even if it lays out again.
    const std::function<void(CHorizontalLayoutOptionUI&)> maker = std::move(deferredContent);
    deferredContent = nullptr;
    maker(*this);
  }
  std::vector<CControlUI*> placed;
  std::vector<uint64_t> shares;
  for (CControlUI* item : m_items) {
    if (!item->IsVisible() || item->IsFloat()) continue;
    placed.push_back(item);
    if (const CHorizontalLayoutOptionUI* block = AsBlock(item); block && block->sizeShare > 0) {
      shares.push_back(block->sizeShare);
    }
  }
  if (shares.empty()) {
    CHorizontalLayoutUI::SetPos(rc, needInvalidate);
    return;
  }
  CControlUI::SetPos(rc, needInvalidate);
  const RECT inner = GetInnerRect();
  auto shared = [](CControlUI* item) {
    const CHorizontalLayoutOptionUI* block = AsBlock(item);
    return block != nullptr && block->sizeShare > 0;
  };
  int available = inner.right - inner.left;
  for (size_t i = 0; i < placed.size(); ++i) {
    const RECT pad = placed[i]->GetPadding();
    available -= pad.left + pad.right + (i > 0 ? m_childPadding : 0);
    if (!shared(placed[i])) available -= placed[i]->GetFixedWidth();
  }
  const std::vector<int> widths = BlockWidths(std::max(0, available), shares, kMinShareWidth);
  int x = inner.left;
  size_t next = 0;
  for (CControlUI* item : placed) {
    const RECT pad = item->GetPadding();
    const int width = shared(item) ? widths[next++] : item->GetFixedWidth();
    x += pad.left;
    item->SetPos(RECT{x, inner.top + pad.top, x + width, inner.bottom - pad.bottom}, false);
    x += width + pad.right + m_childPadding;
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
