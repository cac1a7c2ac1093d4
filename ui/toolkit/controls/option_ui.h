// COptionUI: a button with a selected state. Options that share a group
// name (registered with the paint manager's option groups) keep at most one
// selection: selecting one clears the others. Selection changes send
// "selectchanged"; a selected option draws "selectedimage" (and
// "selectedtextcolor", "selectedbkcolor") instead of its normal look.
#pragma once

#include "ui/toolkit/controls/button_ui.h"

namespace zt {

class COptionUI : public CButtonUI {
 public:
  COptionUI();
  ~COptionUI() override;

  std::string_view GetClass() const override;  // "OptionUI"
  void* GetInterface(std::string_view name) override;

  // An option given a group joins it when it joins a tree (init); handed
  // over for destruction (init false) or to no manager, it stays out.
  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  bool Activate() override;  // a grouped option selects itself, a lone one toggles
  void SetEnabled(bool enabled = true) override;

  std::string GetGroup() const;
  void SetGroup(std::string_view group);
  bool IsSelected() const;
  // Changes the state; with sendNotify a change sends "selectchanged".
  virtual void Selected(bool selected, bool sendNotify = true);

  std::string GetSelectedImage() const;
  void SetSelectedImage(std::string_view image);
  std::string GetSelectedHotImage() const;
  void SetSelectedHotImage(std::string_view image);
  void SetSelectedTextColor(DWORD color);
  DWORD GetSelectedTextColor() const;
  void SetSelectedBkColor(DWORD color);
  DWORD GetSelectedBkColor() const;

  SIZE EstimateSize(SIZE available) override;
  void SetAttribute(std::string_view name, std::string_view value) override;
  void PaintStatusImage(CRenderContext& ctx) override;
  void PaintText(CRenderContext& ctx) override;

 protected:
  bool m_selected = false;
  std::string m_groupName;
  DWORD m_selectedBkColor = 0;
  DWORD m_selectedTextColor = 0;
  std::string m_selectedImage;
  std::string m_selectedHotImage;
};

}  // namespace zt
