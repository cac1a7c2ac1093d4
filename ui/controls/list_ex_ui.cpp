/*
 * Keeps a tree of nodes in step with a flat list of rows and scrolls that list with a wheel
 * animation that slows to a stop. The tree owns the nodes and the list owns the rows; a node
 * points at its row, and NodeOfRow leads back. Tree rows stand in depth-first order, which both
 * insertion and showing or hiding a subtree rely on. Appending makes the node, judges the row's
 * visibility, inserts the row and only then joins the node to its parent. Wheel events set a speed
 * and a step count, which the timer uses up.
 */
#include "ui/controls/list_ex_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/toolkit/controls/list_label_element_ui.h"
#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/window/window_messages.h"

namespace zt {

namespace {

constexpr std::string_view kLabelRowClass = "ListLabelElementUI";
constexpr int kMaxWheelSpeed = 100;

bool IsLabelRow(const CControlUI* control) {
  return control != nullptr && control->GetClass() == kLabelRowClass;
}

std::unique_ptr<CListExUI::Node> MakeRoot() {
  auto root = std::make_unique<CListExUI::Node>();
  // Level -1 gives the root's children level 0. The root has no row, so code that follows a node's
  // element must rule it out first.
  root->level = -1;
  root->expanded = true;
  return root;
}

}  // namespace

// Maps 0..1 onto 0..1, both branches giving 0.5 at x = 0.5. Fed the fraction of steps left, it
// holds the speed near full at first and then lets it fade.
double EaseInOut(double x) {
  if (x < 0.5) return 2.0 * x * x;
  return 1.0 - 2.0 * (1.0 - x) * (1.0 - x);
}

// --- Node ----------------------------------------------------------------------

void CListExUI::Node::addChild(Node* node) {
  node->parent = this;
  children.emplace_back(node);
}

CListExUI::Node* CListExUI::Node::lastDescendant() {
  Node* node = this;
  while (node->hasChildren()) node = node->children.back().get();
  return node;
}

// --- CListExUI -------------------------------------------------------------------

CListExUI::CListExUI() : root(MakeRoot()) {}

// The tree goes first; the list then destroys its rows.
CListExUI::~CListExUI() { root.reset(); }

// Looks at the ancestors only: a collapsed node is itself still shown if everything above it is
// expanded.
bool CListExUI::IsShownInTree(const Node* node) {
  for (const Node* p = node->parent; p != nullptr; p = p->parent) {
    if (!p->expanded) return false;
  }
  return true;
}

// Must run before the new node joins `parent`, or lastDescendant could return the new node, whose
// row is not in the list yet. With a parent at row 0 and its children at rows 1 and 2, the next
// child goes to row 3.
int CListExUI::InsertionIndex(Node* parent) {
  if (parent->hasChildren()) return parent->lastDescendant()->element->GetIndex() + 1;
  if (parent->parent != nullptr) return parent->element->GetIndex() + 1;
  return 0;
}

CListExUI::Node* CListExUI::NodeOfRow(CControlUI* row) const {
  if (!IsLabelRow(row)) return nullptr;
  // The tag is read as a node only on label rows; on other rows it may hold anything.
  return reinterpret_cast<Node*>(row->GetTag());
}

std::unique_ptr<CListExUI::Node> CListExUI::MakeNode(std::string_view text, Node* parent) {
  auto node = std::make_unique<Node>();
  // The parent is known before the node joins it, so that the new row's
  // visibility can be judged from the tree.
  node->parent = parent;
  node->level = parent->level + 1;
  // Top-level nodes start expanded, so their children show as soon as they are appended; deeper
  // nodes start collapsed.
  node->expanded = node->level == 0;
  node->text = std::string(text);
  return node;
}

std::string CListExUI::BuildLabelMarkup(const Node* node) {
  std::string markup = "<x 6>";
  for (int i = 0; i < node->level; ++i) markup += "<x 24>";
  if (node->level == 0) {
    markup += node->expanded ? "<a><i tree_expand.png 2 1></a>" : "<a><i tree_expand.png 2 0></a>";
  }
  markup += node->text;
  return markup;
}

CListExUI::Node* CListExUI::InsertRow(std::unique_ptr<Node> node, CListElementUI* row) {
  Node* parent = node->parent;
  const int index = InsertionIndex(parent);
  // The list's own insertion: the replaced AddAt refuses label rows.
  if (!CListUI::AddAt(row, index)) {
    // Nothing has joined the tree yet, so deleting the row and letting `node` go out of scope
    // undoes the whole append.
    delete row;
    return nullptr;
  }
  Node* added = node.release();
  parent->addChild(added);
  return added;
}

CListExUI::Node* CListExUI::AppendNode(std::string_view text, Node* parent) {
  if (parent == nullptr) parent = root.get();
  auto* row = new CListLabelElementUI;
  std::unique_ptr<Node> node = MakeNode(text, parent);
  node->element = row;
  row->SetFixedHeight(kRowHeight);
  if (!IsShownInTree(node.get())) row->SetVisible(false);
  row->SetText(BuildLabelMarkup(node.get()));
  row->SetTag(reinterpret_cast<UINT_PTR>(node.get()));
  return InsertRow(std::move(node), row);
}

void CListExUI::SetNodeExpanded(Node* node, bool expanded) {
  if (node == nullptr || node == root.get() || node->expanded == expanded) return;
  node->expanded = expanded;
  // The markup holds the expander image for the current state, so it is built again after the flag
  // changes.
  if (node->element != nullptr) node->element->SetText(BuildLabelMarkup(node));
  UpdateDescendantRows(node, expanded);
}

void CListExUI::UpdateDescendantRows(Node* node, bool expanded) {
  // Under a collapsed ancestor the rows are hidden already; the changed flag takes effect when
  // that ancestor is expanded.
  if (node->element == nullptr || !IsShownInTree(node) || !node->hasChildren()) return;
  const int first = node->child(0)->element->GetIndex();
  const int last = node->lastDescendant()->element->GetIndex();
  // List order is depth-first, so a row's parent has been settled before
  // the row is looked at.
  for (int i = first; i <= last; ++i) {
    CControlUI* item = GetItemAt(i);
    Node* itemNode = NodeOfRow(item);
    if (itemNode == nullptr) continue;
    if (!expanded) {
      // Collapsing hides the whole range, while expanding leaves rows beneath a still collapsed
      // inner node hidden.
      item->SetVisible(false);
    } else if (IsShownInTree(itemNode)) {
      item->SetVisible(true);
    }
  }
}

std::pair<int, int> CListExUI::GetExpanderSpan(const Node* node) const {
  if (node == nullptr || node == root.get() || node->level < 0 || node->level >= 3) return {0, 0};
  // Level 0 gives 2 to 26 and level 1 gives 26 to 50; the root and levels from 3 up get an empty
  // span.
  const int start = 24 * node->level + 2;
  return {start, start + 24};
}

bool CListExUI::Add(CControlUI* control) {
  if (control == nullptr || IsLabelRow(control)) return false;
  return CListUI::Add(control);
}

bool CListExUI::AddAt(CControlUI* control, int index) {
  if (control == nullptr || IsLabelRow(control)) return false;
  return CListUI::AddAt(control, index);
}

bool CListExUI::Remove(CControlUI* control) {
  if (control == nullptr || IsLabelRow(control)) return false;
  return CListUI::Remove(control);
}

bool CListExUI::RemoveAt(int index) {
  CControlUI* item = GetItemAt(index);
  if (item == nullptr || IsLabelRow(item)) return false;
  return CListUI::RemoveAt(index);
}

void CListExUI::RemoveAll() {
  CListUI::RemoveAll();
  // Destroys all the nodes, so a Node pointer kept from before is no longer valid.
  root = MakeRoot();
}

void CListExUI::DoEvent(TEventUI& event) {
  if (PassOnMouseWhileDisabled(event)) return;
  if (event.Type == UIEVENT_TIMER && event.wParam == kWheelTimerId) {
    OnWheelTimer();
    return;
  }
  if (event.Type == UIEVENT_SCROLLWHEEL) {
    OnWheel(event);
    return;
  }
  CListUI::DoEvent(event);
}

void CListExUI::OnWheelTimer() {
  if (wheelStepsLeft > 0) {
    --wheelStepsLeft;
    SIZE pos = GetScrollPos();
    const int step = static_cast<int>(
        EaseInOut(static_cast<double>(wheelStepsLeft) / static_cast<double>(wheelSteps)) *
        wheelSpeed);
    // A positive step scrolls up. A step that truncates to 0, or a list already at the end it
    // moves towards, falls through to the reset and stops the timer early.
    if ((step > 0 && pos.cy != 0) || (step < 0 && pos.cy != GetScrollRange().cy)) {
      pos.cy -= step;
      SetScrollPos(pos);
      return;
    }
  }
  wheelSpeed = 0;
  wheelSteps = 0;
  wheelStepsLeft = 0;
  if (m_manager != nullptr) m_manager->KillTimer(this, kWheelTimerId);
}

void CListExUI::OnWheel(const TEventUI& event) {
  // The speed still pending joins the new notch.
  int carry = 0;
  if (wheelSteps > 0) {
    carry = static_cast<int>(
        EaseInOut(static_cast<double>(wheelStepsLeft) / static_cast<double>(wheelSteps)) *
        wheelSpeed);
  }
  switch (LOWORD(event.wParam)) {
    case SB_LINEUP:
      // The test sees the old speed, so a notch against the motion counts 16 instead of 10. From
      // rest, one notch up gives 10 and a second before any tick gives 20; a notch down instead of
      // that second one gives 10 - 16 = -6.
      wheelSpeed = carry + (wheelSpeed >= 0 ? 10 : 16);
      break;
    case SB_LINEDOWN:
      wheelSpeed = carry - (wheelSpeed <= 0 ? 10 : 16);
      break;
    default:
      break;
  }
  wheelSpeed = std::clamp(wheelSpeed, -kMaxWheelSpeed, kMaxWheelSpeed);
  // Speed 10 runs for 4 * 3 = 12 steps and the limit of 100 for 40. Speed 0 gives no steps, and
  // the next tick then ends the timer without dividing by wheelSteps.
  wheelSteps = 4 * static_cast<unsigned int>(std::sqrt(static_cast<double>(std::abs(wheelSpeed))));
  wheelStepsLeft = wheelSteps;
  if (m_manager != nullptr) m_manager->SetTimer(this, kWheelTimerId, kWheelTimerElapse);
}

}  // namespace zt
