// CListExUI: a list whose rows form a collapsible tree. Beside the flat rows
// of the list it keeps a tree of Node objects (one per row, under one
// invisible root); a new row is inserted directly after the last descendant
// of its parent, so the rows always stay in depth-first order of the tree,
// and a row is shown only while every ancestor is expanded. Expanding or
// collapsing a node touches only the index range of its own descendants.
//
// The list replaces the plain wheel scrolling with an eased, timer-driven
// scroll (timer 10, 50 ms a tick): every notch adds speed to what is still
// pending and runs 4 x sqrt(|speed|) ticks that move by EaseInOut of the
// share of ticks left times the speed.
//
// Rows of this base are CListLabelElementUI rows whose tag holds their node;
// they enter the list only through AppendNode and leave it only through
// RemoveAll (Add, AddAt, Remove and RemoveAt refuse them).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/toolkit/controls/list_element_ui.h"
#include "ui/toolkit/controls/list_ui.h"

namespace zt {

// 2x^2 below 0.5, 1 - 2(1 - x)^2 from 0.5 on; x in [0, 1].
double EaseInOut(double x);

class CListExUI : public CListUI {
 public:
  // One row of the tree (or the root, which has no row). A node owns its
  // children; the row control belongs to the list.
  struct Node {
    virtual ~Node() = default;

    int childCount() const { return static_cast<int>(children.size()); }
    bool hasChildren() const { return !children.empty(); }
    Node* child(int i) const { return children[static_cast<size_t>(i)].get(); }
    // Sets the child's parent, then appends it; takes ownership.
    void addChild(Node* node);
    // The last node of this node's subtree in depth-first order (the node
    // itself when it has no children).
    Node* lastDescendant();

    std::vector<std::unique_ptr<Node>> children;
    Node* parent = nullptr;
    int level = -1;  // the root has -1, its children 0
    bool expanded = false;
    std::string text;
    CListElementUI* element = nullptr;  // null for the root
  };

  // The timer of the smooth scroll and its period.
  static constexpr UINT kWheelTimerId = 10;
  static constexpr UINT kWheelTimerElapse = 50;
  // Height of a label row.
  static constexpr int kRowHeight = 30;

  CListExUI();
  ~CListExUI() override;

  // Adds a row for `text` under `parent` (null: the root) after the last
  // descendant of `parent`; returns its node, or null (tree and list
  // unchanged) when the row cannot be inserted.
  virtual Node* AppendNode(std::string_view text, Node* parent);
  // Sets the node's flag and hides or shows the rows of its descendants;
  // null, the root and an unchanged flag are ignored.
  virtual void SetNodeExpanded(Node* node, bool expanded);
  // The expander icon's horizontal span (start, end) in pixels from the
  // row's left edge: (24 x level + 2, start + 24) below level 3, else (0, 0).
  std::pair<int, int> GetExpanderSpan(const Node* node) const;

  Node* GetRootNode() const { return root.get(); }
  int GetWheelSpeed() const { return wheelSpeed; }
  unsigned int GetWheelSteps() const { return wheelSteps; }
  unsigned int GetWheelStepsLeft() const { return wheelStepsLeft; }

  // IContainerUI: label rows are refused, everything else (the header from
  // the layout, other rows) goes to the list unchanged. RemoveAll empties
  // the list and gives it a fresh root.
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control) override;
  bool RemoveAt(int index) override;
  void RemoveAll() override;

  void DoEvent(TEventUI& event) override;

 protected:
  // True when every ancestor of `node` below the root is expanded, which is
  // when its row is shown.
  static bool IsShownInTree(const Node* node);
  // The list index at which a new child of `parent` goes.
  static int InsertionIndex(Node* parent);
  // The node a row of this list shows (from its tag here); null for rows
  // that are not tree rows.
  virtual Node* NodeOfRow(CControlUI* row) const;
  // Creates the node for a new child of `parent` with level, expanded flag
  // and text set.
  static std::unique_ptr<Node> MakeNode(std::string_view text, Node* parent);
  // Hides or shows the rows of the descendants of `node`.
  void UpdateDescendantRows(Node* node, bool expanded);
  // Inserts `row` for `node` at its place and links the node into the tree;
  // on failure deletes the row and returns null.
  Node* InsertRow(std::unique_ptr<Node> node, CListElementUI* row);

  std::unique_ptr<Node> root;
  int wheelSpeed = 0;               // > 0 scrolls towards the top
  unsigned int wheelSteps = 0;      // ticks of the current smooth scroll
  unsigned int wheelStepsLeft = 0;  // ticks still to run

 private:
  void OnWheelTimer();
  void OnWheel(const TEventUI& event);
  static std::string BuildLabelMarkup(const Node* node);
};

}  // namespace zt
