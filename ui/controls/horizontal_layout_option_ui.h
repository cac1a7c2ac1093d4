// CHorizontalLayoutOptionUI: a horizontal layout that behaves as an option
// of a group: one block of the disk bar. Selecting a block clears every other
// member of its option group and selects row `blockIndex` of its owner list
// (the disk list), which in turn selects the block back; a click or a right
// click activates the block, which reports "itemclick" from the selected row
// of the owner list, as if that row had been clicked. A selected block draws
// its selected image over its whole rectangle, below its children.
//
// A block joins a group only while it is attached to a paint manager, and
// leaves it when destroyed.
//
// A block may be given its children later: a content maker set with
// SetDeferredContent runs once, when the block is first placed inside the
// window, so that blocks scrolled out of a long bar cost no controls.
//
// Blocks given a size share (partition and gap blocks) split their parent
// block's width in proportion to their shares, none narrower than
// kMinShareWidth (BlockWidths); the parent's other children keep their
// fixed widths.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/toolkit/controls/list_ui.h"
#include "ui/toolkit/core/horizontal_layout_ui.h"

namespace zt {

class CHorizontalLayoutOptionUI : public CHorizontalLayoutUI {
 public:
  static constexpr std::string_view kInterfaceName = "HorizontalLayoutOption";

  CHorizontalLayoutOptionUI() = default;
  ~CHorizontalLayoutOptionUI() override;

  std::string_view GetClass() const override;          // "HorizontalLayoutOptionUI"
  void* GetInterface(std::string_view name) override;  // also kInterfaceName
  // With a group: selects the block and reports "itemclick" from the owner
  // list's selected row. Without one: toggles the selection.
  bool Activate() override;
  // A block given a group before it was attached joins the group when it
  // joins a tree.
  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  void DoEvent(TEventUI& event) override;
  // "group", "selected" ("true" selects), "selectedimage"; the rest goes to
  // the layout.
  void SetAttribute(std::string_view name, std::string_view value) override;
  void PaintStatusImage(CRenderContext& ctx) override;

  // Leaves the old group and joins `name` (an empty name leaves the group).
  void SetGroup(std::string_view name);
  std::string GetGroup() const { return groupName; }
  void SetSelected(bool flag);
  bool IsSelected() const { return selected; }
  void SetSelectedImage(std::string_view image);
  std::string GetSelectedImage() const { return selectedImage; }
  // Hands `list` to this block and to every member of its group that has no
  // owner list yet; a block that has one keeps it.
  void SetOwnerList(CListUI* list);
  CListUI* GetOwnerList() const { return ownerList; }
  // The block's share of its disk block's width (its size in bytes); 0
  // leaves the width to the ordinary layout.
  void SetSizeShare(uint64_t share) { sizeShare = share; }
  uint64_t GetSizeShare() const { return sizeShare; }
  static constexpr int kMinShareWidth = 72;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetBlockIndex(int index) { blockIndex = index; }
  int GetBlockIndex() const { return blockIndex; }
  UINT GetButtonState() const { return buttonState; }

  // Makes the block's children with `maker` when the block is first placed
  // inside the window (at once if it is placed there already).
  void SetDeferredContent(std::function<void(CHorizontalLayoutOptionUI&)> maker);
  bool HasDeferredContent() const { return static_cast<bool>(deferredContent); }

 private:
  UINT buttonState = 0;
  bool selected = false;
  std::string groupName;
  std::string selectedImage;
  int blockIndex = 0;
  uint64_t sizeShare = 0;
  CListUI* ownerList = nullptr;
  std::function<void(CHorizontalLayoutOptionUI&)> deferredContent;
};

}  // namespace zt
