/*
 * Runs the create/format dialog, carrying the user's choices from the controls into the owner's
 * operation record. Init looks up the controls; the "windowinit" notification then runs
 * Initialise, which finds the selected item and fills the lists. In create mode the range slider
 * holds the sizes: typed numbers and limits are worked out on a PartitionSizeFields copy, stored
 * back into the slider, and the texts are rewritten from it. A change of file system, cluster size
 * or partition type recomputes the limits. OK applies a number still being typed, has WriteResult
 * build the record, and closes only when that succeeds.
 */
#include "ui/partition_dialog/pop_up_wnd.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "app/create_choices.h"
#include "app/format_choices.h"
#include "app/gap_partition_choices.h"
#include "app/operation_apply.h"
#include "app/partition_choices.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"
#include "ui/controls/slider_ex_ui.h"
#include "ui/message_box/message_box.h"
#include "ui/partition_dialog/dialog_target_text.h"
#include "ui/toolkit/combo_ui.h"
#include "ui/toolkit/edit_ui.h"
#include "ui/toolkit/label_ui.h"
#include "ui/toolkit/list_label_element_ui.h"
#include "ui/toolkit/list_ui.h"
#include "ui/toolkit/window_api.h"

namespace zt {

namespace {

// Any other mode value takes the format branch, because the code only compares against this one.
constexpr int32_t kCreateMode = 0;
constexpr UINT kDialogClassStyle = 0x80B;  // CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS
constexpr int kListItemHeight = 23;
// The size of the dialog's error boxes, as the main window's.
constexpr int kErrorBoxWidth = 300;
constexpr int kErrorBoxHeight = 150;

// The cast is unchecked, so the layout must give the named control the type asked for. A name the
// layout lacks gives null, which is why the users of these pointers test them first.
template <typename T>
T* Find(CPaintManagerUI& pm, const char* name) {
  return static_cast<T*>(pm.FindControl(name));
}

// The longest 32-bit value, "-2147483648", needs 12 bytes with its terminator, so 16 always
// suffice.
std::string Number(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

}  // namespace

// The record is held by reference and must outlive the dialog. The owner's manager also leads
// Initialise to the selected row, so a dialog opened without one has no item to work on.
CPopUpWnd::CPopUpWnd(OperationRecord& record, CPaintManagerUI* ownerManager)
    : m_record(record), m_pOwnerManager(ownerManager) {
  // The layout's images and fonts come from the main window's manager.
  if (ownerManager != nullptr) m_PaintManager.UseParentResource(ownerManager);
}

const char* CPopUpWnd::GetWindowClassName() const { return "UIPopUpWnd"; }

UINT CPopUpWnd::GetClassStyle() const { return kDialogClassStyle; }

std::string CPopUpWnd::GetSkinFolder() { return CPaintManagerUI::GetInstancePath() + "Skin/"; }

std::string CPopUpWnd::GetSkinFile() { return m_strSkinFile; }

// Makes the one control class that this dialog adds to the toolkit's own; null stands for every
// other name. The name is compared by content and must not be null.
CControlUI* CPopUpWnd::CreateControl(const char* pstrClass) {
  if (std::string_view(pstrClass) == "SliderEx") return new CSliderExUI;
  return nullptr;
}

// Only looks the controls up. Both layouts share this code, so a pointer stays null where the
// layout has no such control. Filling them waits for Initialise.
void CPopUpWnd::Init() {
  m_pSlider = Find<CSliderExUI>(m_PaintManager, "partition");
  m_pSizeFront = Find<CEditUI>(m_PaintManager, "partition_size_front");
  m_pSize = Find<CEditUI>(m_PaintManager, "partition_size");
  m_pSizeBack = Find<CEditUI>(m_PaintManager, "partition_size_back");
  m_pLabel = Find<CEditUI>(m_PaintManager, "partition_label");
  m_pPartitionType = Find<CComboUI>(m_PaintManager, "partition_type");
  m_pDriveLetter = Find<CComboUI>(m_PaintManager, "driver_letter");
  m_pFileSystem = Find<CComboUI>(m_PaintManager, "file_system");
  m_pClusterSize = Find<CComboUI>(m_PaintManager, "cluster_size");
  m_pSizeLabel = Find<CLabelUI>(m_PaintManager, "label_size");
  m_pTarget = Find<CLabelUI>(m_PaintManager, "target");
  m_pOk = m_PaintManager.FindControl("okbtn");
}

// The base class goes first because the object may be gone after the delete; nothing may touch a
// member past that point.
void CPopUpWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  if (m_bDeleteOnFinal) delete this;
}

// The order matters in create mode: the partition types need the manager, the preselected file
// system needs the chosen type, and the size limits need the slider's range as well as the file
// system and cluster size.
void CPopUpWnd::Initialise() {
  CPaintManagerUI* owner = m_PaintManager.GetParentResource();
  if (owner != nullptr) {
    auto* disks = static_cast<CListUI*>(owner->FindControl("disklist"));
    if (disks != nullptr) {
      CControlUI* row = disks->GetItemAt(disks->GetCurSel());
      if (row != nullptr) {
        // The row's tag carries the item's address. The item belongs to the list's side and is not
        // deleted here.
        m_pPartitionItem = reinterpret_cast<IPartitionManagerItemInterface*>(row->GetTag());
      }
    }
  }
  if (m_pTarget != nullptr && m_pPartitionItem != nullptr) {
    const std::string target = DialogTargetText(*m_pPartitionItem);
    m_pTarget->SetText(target);
    m_pTarget->SetToolTip(target);
  }
  if (m_nMode == kCreateMode) {
    if (m_pPartitionItem != nullptr) m_pPartitionManager = m_pPartitionItem->GetPartitionManager();
    if (m_pLabel != nullptr) m_pLabel->SetText("New Volume");
    // The free letters, then the choice of none, as the command line has it:
    // on this system a letter is a mount slot, and a new partition need not
    // be mounted.
    std::vector<std::string> letters = DriveLetterChoices();
    letters.push_back(kNoDriveLetterChoice);
    FillList(m_pDriveLetter, letters, 0);
    FillList(m_pFileSystem, DialogFileSystemChoices(), 0);
    FillList(m_pClusterSize, ClusterSizeChoices(SectorBytes()), 0);
    SetUpPartitionType();
    PreselectFileSystem();
    SetUpSlider();
    ComputeSizeLimits();
  } else {
    if (m_pLabel != nullptr) {
      m_pLabel->SetText(m_pPartitionItem != nullptr ? m_pPartitionItem->GetVolumeLabel()
                                                    : "New Volume");
    }
    FillList(m_pFileSystem, DialogFileSystemChoices(), 0);
    FillList(m_pClusterSize, ClusterSizeChoices(SectorBytes()), 0);
  }
  // Set last, so that "itemselect" notifications arriving while the lists are being filled do not
  // compute limits from half-filled controls.
  m_bInitialised = true;
}

void CPopUpWnd::FillList(CComboUI* list, const std::vector<std::string>& entries,
                         int32_t selected) {
  if (list == nullptr) return;
  list->RemoveAll();
  for (const std::string& entry : entries) {
    auto* element = new CListLabelElementUI;
    element->SetFixedHeight(kListItemHeight);
    element->SetText(entry);
    list->Add(element);
  }
  // An index of -1, or any index into an empty list, leaves nothing selected.
  if (selected >= 0 && selected < list->GetCount()) list->SelectItem(selected);
}

// Offers the kinds possible at the gap's start sector. Without an item or its manager the list is
// emptied, and ChosenKind then has no name to read.
void CPopUpWnd::SetUpPartitionType() {
  if (m_pPartitionType == nullptr) return;
  if (m_pPartitionManager == nullptr || m_pPartitionItem == nullptr) {
    FillList(m_pPartitionType, {}, -1);
    return;
  }
  int32_t selected = -1;
  std::vector<std::string> types;
  for (const PartitionKind kind :
       PartitionTypeChoices(*m_pPartitionManager, m_pPartitionItem->GetStartSector(), &selected))
    types.push_back(PartitionKindName(kind));
  FillList(m_pPartitionType, types, selected);
}

PartitionKind CPopUpWnd::ChosenKind() const {
  // Logical is the starting value, and the answer when the layout has no type list.
  PartitionKind kind = PartitionKind::kLogical;
  if (m_pPartitionType != nullptr) PartitionKindFromName(m_pPartitionType->GetText(), &kind);
  return kind;
}

bool CPopUpWnd::PrimaryChosen() const { return ChosenKind() == PartitionKind::kPrimary; }

int32_t CPopUpWnd::SectorBytes() const {
  return m_pPartitionItem != nullptr ? SectorBytesOf(*m_pPartitionItem) : 0;
}

// Relies on the file system list being filled and the partition type being selected already. If no
// entry matches exactly, the earlier selection stays.
void CPopUpWnd::PreselectFileSystem() {
  if (m_pFileSystem == nullptr || m_pPartitionItem == nullptr) return;
  // A gap too small for FAT32 starts at the file system that fits it.
  const std::string wanted = PreselectedFileSystem(*m_pPartitionItem, PrimaryChosen());
  for (int i = 0; i < m_pFileSystem->GetCount(); ++i) {
    if (m_pFileSystem->GetItemAt(i)->GetText() == wanted) m_pFileSystem->SelectItem(i);
  }
}

// Gives the slider the range and thumbs for the whole gap, before any file system limit is
// applied. A missing item counts as a gap of 0 bytes.
void CPopUpWnd::SetUpSlider() {
  if (m_pSlider == nullptr || m_pPartitionType == nullptr) return;
  const uint64_t capacity = m_pPartitionItem != nullptr ? m_pPartitionItem->GetTotalBytes() : 0;
  const GapSlider slider = SliderForGap(capacity);
  m_bSliderInMegabytes = slider.inMegabytes;
  m_sizeLabelFormat =
      slider.inMegabytes ? "Your Partition Size: %d MB" : "Your Partition Size: %d KB";
  // Kept apart from the slider's own maximum, which ComputeSizeLimits lowers, so that a later
  // choice with a higher limit can widen the slider again. When the slider counts in KB this
  // number is in KB too, but ComputeSizeLimits returns before using it.
  m_gapMegabytes = slider.maximum;
  m_pSlider->SetMinValue(static_cast<int>(slider.minimum));
  m_pSlider->SetMaxValue(static_cast<int>(slider.maximum));
  m_pSlider->SetLeftValue(static_cast<int>(slider.left));
  m_pSlider->SetRightValue(static_cast<int>(slider.right));
  m_pSlider->SetValue(m_pSlider->GetRightValue() - m_pSlider->GetLeftValue());
  RefreshSizeTexts();
}

// Runs at start-up and again after each relevant selection, always starting from the current
// thumbs so that the user's placement survives where it still fits.
void CPopUpWnd::ComputeSizeLimits() {
  if (m_pSlider == nullptr || m_pPartitionItem == nullptr) return;
  const std::string fileSystem = m_pFileSystem != nullptr ? m_pFileSystem->GetText() : "";
  m_fileSystemType = FileSystemTypeFromName(fileSystem, m_fileSystemType);
  const std::string cluster = m_pClusterSize != nullptr ? m_pClusterSize->GetText() : "";
  // The sizes that format with the cluster size each of them will get, as
  // the command line checks them: no position of the slider leads to a
  // format that fails for its size.
  const WorkingSizes sizes = WorkingSizesForGap(
      m_fileSystemType, cluster, m_pPartitionItem->GetBytesPerSector(),
      m_pPartitionItem->GetTotalBytes(), LostSectorsInGap(*m_pPartitionItem, PrimaryChosen()));
  // A gap so small that the slider counts in KB is treated as having no working size, whatever the
  // file system allows.
  m_bSizesWork = sizes.any && m_bSliderInMegabytes;
  if (m_pOk != nullptr) m_pOk->SetEnabled(m_bSizesWork);
  m_noSizeText = "No " + fileSystem + " partition with cluster size " + cluster +
                 " fits this unallocated space";
  // The slider keeps its previous limits here; the refresh only puts the refusal text in the size
  // label.
  if (!m_bSizesWork) {
    RefreshSizeTexts();
    return;
  }
  m_pSlider->SetMinGap(static_cast<int>(sizes.minMB));
  m_pSlider->SetChangeStep(static_cast<int>(sizes.minMB));
  // The slider spans what the file system allows of the gap; the thumbs
  // come back inside it and keep at least the smallest size between them.
  PartitionSizeFields f = SizeFields();
  f.maximum = static_cast<int32_t>(std::min(m_gapMegabytes, sizes.maxMB));
  f.minGap = static_cast<int32_t>(sizes.minMB);
  // The right thumb comes inside the new maximum first, which can leave it below the left one.
  // With thumbs 90 and 95, a new maximum of 50 and a gap of 33, right becomes 50, the size -40,
  // and the next step moves left to 17.
  f.right = std::min(f.right, f.maximum);
  if (f.Value() < f.minGap) f.left = std::max(f.minimum, f.right - f.minGap);
  // Needed when the left thumb was stopped at the minimum. With minimum 0, left 0, right 20 and a
  // gap of 33, moving left gains nothing, so right moves out to 33.
  if (f.Value() < f.minGap) f.right = std::min(f.maximum, f.left + f.minGap);
  m_pSlider->SetMaxValue(f.maximum);
  StoreSizeFields(f);
}

// A snapshot: changes to it have no effect until StoreSizeFields. Without a slider all its numbers
// are 0.
PartitionSizeFields CPopUpWnd::SizeFields() const {
  PartitionSizeFields f;
  if (m_pSlider == nullptr) return f;
  f.minimum = m_pSlider->GetMinValue();
  f.maximum = m_pSlider->GetMaxValue();
  f.left = m_pSlider->GetLeftValue();
  f.right = m_pSlider->GetRightValue();
  f.minGap = m_pSlider->GetMinGap();
  return f;
}

// Requires a slider; both callers have checked for one. The slider's value is kept equal to the
// distance between the thumbs.
void CPopUpWnd::StoreSizeFields(const PartitionSizeFields& fields) {
  m_pSlider->SetLeftValue(fields.left);
  m_pSlider->SetRightValue(fields.right);
  m_pSlider->SetValue(fields.Value());
  m_pSlider->Invalidate();
  RefreshSizeTexts();
}

// Rewrites the texts from the slider, so the fields show what was accepted rather than what was
// typed. Thumbs at 10 and 60 under a maximum of 100 read 10, 50 and 40.
void CPopUpWnd::RefreshSizeTexts() {
  if (m_pSlider == nullptr) return;
  const PartitionSizeFields f = SizeFields();
  if (m_pSizeLabel != nullptr && !m_bSizesWork && !m_noSizeText.empty()) {
    m_pSizeLabel->SetText(m_noSizeText);
  } else if (m_pSizeLabel != nullptr && !m_sizeLabelFormat.empty()) {
    char text[64];
    // The format is one of the two set in SetUpSlider, each with a single %d, and fits the buffer
    // for any 32-bit number.
    std::snprintf(text, sizeof text, m_sizeLabelFormat.c_str(), f.Value());
    m_pSizeLabel->SetText(text);
  }
  if (m_pSizeFront != nullptr) m_pSizeFront->SetText(Number(f.left));
  if (m_pSize != nullptr) m_pSize->SetText(Number(f.Value()));
  if (m_pSizeBack != nullptr) m_pSizeBack->SetText(Number(f.Back()));
}

void CPopUpWnd::FilterText(CControlUI* sender) {
  const std::string text = sender->GetText();
  const std::string kept = sender == m_pLabel ? FilterLabel(text) : FilterDigits(text);
  // Text that needs no filtering is left alone, so typing in the middle of a field does not throw
  // the caret to the end.
  if (kept == text) return;
  // SetText puts the caret at the end and sends no "textchanged" of its own.
  sender->SetText(kept);
}

// Moves the thumbs to suit one field. With left 10, right 60, maximum 100 and a smallest size of
// 33, a front of 40 is cut to 27, while a size of 95 gives right 100 and pulls left back to 5.
void CPopUpWnd::ApplyTypedNumber(CControlUI* sender) {
  if (m_pSlider == nullptr) return;
  PartitionSizeFields f = SizeFields();
  const int32_t v = FieldNumber(sender->GetText().c_str());
  if (sender == m_pSizeFront) {
    if (!f.ApplyFront(v)) return;
  } else if (sender == m_pSize) {
    if (!f.ApplySize(v)) return;
  } else {
    // The back field has no early return, so a rejected number is overwritten with the current
    // back space.
    f.ApplyBack(v);
  }
  StoreSizeFields(f);
}

void CPopUpWnd::ShowRefusal(const ChoiceRefusal& refused) {
  std::string text = refused.text;
  // Raises a leading ASCII letter only, turning "label too long" into "Label too long"; other
  // first characters stay as they are.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  auto* box = new CMessageBox;
  // The resources are shared before Show, so they are in place when the box is built. Without an
  // owner the dialog's own manager serves.
  box->GetPaintManager().UseParentResource(m_pOwnerManager != nullptr ? m_pOwnerManager
                                                                      : &m_PaintManager);
  box->Show(GetHWND(), CMessageBox::kError,
            m_nMode == kCreateMode ? kCreateCaption : kFormatCaption, text.c_str(), kErrorBoxWidth,
            kErrorBoxHeight);
  // Puts the user back in the label field when the label was what got refused.
  if (refused.field == ChoiceField::kLabel && m_pLabel != nullptr) m_pLabel->SetFocus();
}

bool CPopUpWnd::WriteResult() {
  const std::string typed = m_pLabel != nullptr ? m_pLabel->GetText() : "";
  const std::string fileSystem = m_pFileSystem != nullptr ? m_pFileSystem->GetText() : "";
  const std::string cluster = m_pClusterSize != nullptr ? m_pClusterSize->GetText() : "";
  // Without an item there is nothing to describe, so the dialog stays open and no message is
  // shown.
  if (m_pPartitionItem == nullptr) return false;
  // The builder refuses what the controls could not confine, above all a
  // label the file system cannot hold (FAT keeps its label in upper case
  // and refuses some characters, and no label is ever cut): the dialog
  // stays open with the text as typed.
  ChoiceRefusal refused;
  bool built;
  if (m_nMode == kCreateMode) {
    const PartitionSizeFields f = SizeFields();
    CreateChoices choices;
    // Sizes come from the slider, not from the field texts, so a number still in a field must have
    // been applied before this call.
    choices.frontMB = static_cast<uint32_t>(f.left);
    choices.sizeMB = static_cast<uint32_t>(f.Value());
    choices.kind = ChosenKind();
    choices.driveLetter = m_pDriveLetter != nullptr ? m_pDriveLetter->GetText() : "";
    choices.fileSystem = fileSystem;
    choices.clusterName = cluster;
    choices.label = typed;
    built = BuildCreateRecord(*m_pPartitionItem, choices, m_record, &refused);
  } else {
    FormatChoices choices;
    choices.fileSystem = fileSystem;
    choices.clusterName = cluster;
    choices.label = typed;
    built = BuildFormatRecord(*m_pPartitionItem, choices, m_record, &refused);
  }
  if (!built) ShowRefusal(refused);
  return built;
}

void CPopUpWnd::Notify(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  // Handled before the sender check, since Initialise does not need a sender.
  if (strcasecmp(msg.sType.c_str(), "windowinit") == 0) {
    Initialise();
    return;
  }
  if (sender == nullptr) return;
  const std::string name = sender->GetName();
  if (msg.sType == "click") {
    if (name == "closebtn" || name == "cancelbtn") {
      Close(2);
    } else if (name == "okbtn") {
      // A number still being typed counts as entered.
      for (CEditUI* field : {m_pSizeFront, m_pSize, m_pSizeBack}) {
        // The focused field has not had its "killfocus" yet, so without this the record would get
        // the size from before the typing.
        if (field != nullptr && field->IsFocused()) ApplyTypedNumber(field);
      }
      if (m_nMode == kCreateMode && !m_bSizesWork) return;
      if (!WriteResult()) return;
      Close(1);
    }
  } else if (msg.sType == "valuechanged") {
    // Covers thumbs moved on the slider itself; the fields follow them.
    RefreshSizeTexts();
  } else if (msg.sType == "textchanged") {
    if (name == "partition_label" || name == "partition_size_front" || name == "partition_size" ||
        name == "partition_size_back") {
      FilterText(sender);
    }
  } else if (msg.sType == "killfocus") {
    if (name == "partition_size_front" || name == "partition_size" ||
        name == "partition_size_back") {
      ApplyTypedNumber(sender);
    }
  } else if (msg.sType == "itemselect") {
    if (m_bInitialised && m_nMode == kCreateMode &&
        (name == "file_system" || name == "cluster_size" || name == "partition_type")) {
      // The partition type counts too, because the sectors lost in the gap depend on whether the
      // partition is primary.
      ComputeSizeLimits();
    }
  }
}

// Built afresh for each Tab press, since controls come and go from the order: OK, for example, is
// left out while no size works.
std::vector<CControlUI*> CPopUpWnd::FocusOrder() const {
  std::vector<CControlUI*> order;
  for (CControlUI* c : std::initializer_list<CControlUI*>{
           m_pSizeFront, m_pSize, m_pSizeBack, m_pLabel, m_pPartitionType, m_pDriveLetter,
           m_pFileSystem, m_pClusterSize, m_PaintManager.FindControl("okbtn"),
           m_PaintManager.FindControl("cancelbtn")}) {
    if (c != nullptr && c->IsVisible() && c->IsEnabled()) order.push_back(c);
  }
  return order;
}

void CPopUpWnd::MoveFocus(bool backwards) {
  const std::vector<CControlUI*> order = FocusOrder();
  if (order.empty()) return;
  CControlUI* focus = m_PaintManager.GetFocus();
  // The list's length stands for "focus is on none of these". Tab then enters at the first control
  // and Shift+Tab at the last.
  size_t at = order.size();
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] == focus) at = i;
  }
  size_t next;
  if (at == order.size()) {
    next = backwards ? order.size() - 1 : 0;
  } else if (backwards) {
    // Wraps at both ends: with ten controls, going back from index 0 leads to 9, and going forward
    // from 9 leads to 0.
    next = at == 0 ? order.size() - 1 : at - 1;
  } else {
    next = at + 1 == order.size() ? 0 : at + 1;
  }
  order[next]->SetFocus();
}

LRESULT CPopUpWnd::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
  // Must come before the next test, which drops everything but key presses; otherwise Shift would
  // seem held forever and Tab would keep going backwards.
  if (uMsg == WM_KEYUP && wParam == VK_SHIFT) m_bShiftDown = false;
  if (uMsg != WM_KEYDOWN) return 0;
  switch (wParam) {
    case VK_SHIFT:
      // Only remembered for a later Tab. The key is not marked as handled.
      m_bShiftDown = true;
      return 0;
    case VK_ESCAPE:
      // Escape cancels the dialog; the program goes on.
      Close(2);
      bHandled = true;
      return 1;
    case VK_RETURN: {
      // Return presses the focused button and does nothing elsewhere, so a
      // number typed into a field is never confirmed by accident.
      CControlUI* focus = m_PaintManager.GetFocus();
      // Focus elsewhere, or nowhere, still consumes the key, so it goes no further as an ordinary
      // key press.
      if (focus != nullptr && focus->GetInterface("Button") != nullptr) focus->Activate();
      bHandled = true;
      return 1;
    }
    case VK_TAB:
      MoveFocus(m_bShiftDown);
      bHandled = true;
      return 1;
    default:
      return 0;
  }
}

}  // namespace zt
