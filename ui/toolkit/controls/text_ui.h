// CTextUI: a label for longer text: it wraps by default and reacts to its
// links. A click on a link of its markup sends the notification "link"
// (wParam: the index of the link) and shows the hand cursor over links.
#pragma once

#include "ui/toolkit/core/label_ui.h"

namespace zt {

class CTextUI : public CLabelUI {
 public:
  CTextUI();

  std::string_view GetClass() const override;  // "TextUI"
  void* GetInterface(std::string_view name) override;
  UINT GetControlFlags() const override;

  // The link target of link `index`, empty when there is none.
  std::string GetLinkContent(int index) const;
  // Index of the link under `pt` or -1.
  int HitTestLink(POINT pt) const;

  void DoEvent(TEventUI& event) override;
};

}  // namespace zt
