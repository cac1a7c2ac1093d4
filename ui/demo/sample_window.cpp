/*
 * Drives a demonstration window: it fills a list with fixed rows, reacts to two buttons, keeps the
 * maximise and restore buttons in step with the window and ends its own life as configured. Init
 * looks up the list by name and Notify tells the buttons apart by name, so the names in the skin
 * must match those used here. List, tabs and the two state buttons may be absent from the skin.
 */
#include "ui/demo/sample_window.h"

#include <cstdio>

#include "ui/toolkit/controls/list_text_element_ui.h"
#include "ui/toolkit/controls/list_ui.h"
#include "ui/toolkit/core/tab_layout_ui.h"
#include "ui/toolkit/window/window_api.h"

namespace zt {

const char* CSampleWnd::GetWindowClassName() const { return "ZtSampleWnd"; }

// No separator is added, so the instance path has to end with one.
std::string CSampleWnd::GetSkinFolder() { return CPaintManagerUI::GetInstancePath() + "Skin/"; }

std::string CSampleWnd::GetSkinFile() { return m_skinFile; }

void CSampleWnd::Init() {
  // Set before the list is looked up, so it holds even for a skin without the list.
  m_initialised = true;
  auto* list = static_cast<CListUI*>(m_PaintManager.FindControl("samplelist"));
  if (list == nullptr) return;
  static const char* const kRows[][3] = {
      {"{b}Disk 1 (MBR){/b}", "", ""},
      {"C: SYSTEM", "40.00 GB", "Primary"},
      {"D: DATA", "120.50 GB", "Logical"},
      {"*", "2.00 GB", "Logical"},
      {"{b}Disk 2 (RemovableMedia){/b}", "", ""},
      {"E: STICK", "7.45 GB", "Primary"},
  };
  int n = 0;
  for (const auto& row : kRows) {
    auto* element = new CListTextElementUI;
    char name[32];
    // The names run from row0 to row5 in the order of the table.
    std::snprintf(name, sizeof name, "row%d", n++);
    element->SetName(name);
    list->Add(element);
    for (int column = 0; column < 3; ++column) element->SetText(column, row[column]);
  }
}

void CSampleWnd::Notify(TNotifyUI& msg) {
  // The observer sees every notification, before the filter for clicks and before OnClick can
  // claim one.
  if (m_observer) m_observer(msg);
  if (msg.sType != "click" || msg.pSender == nullptr || OnClick(msg.pSender)) return;
  const std::string name = msg.pSender->GetName();
  if (name == "okbtn") {
    Close(2);
  } else if (name == "tabbtn") {
    auto* tabs = static_cast<CTabLayoutUI*>(m_PaintManager.FindControl("tabs"));
    if (tabs != nullptr && tabs->GetCount() > 0) {
      // Wraps round: with three tabs, index 2 is followed by (2 + 1) % 3 = 0. The check on the
      // count also prevents a modulo by zero.
      tabs->SelectItem((tabs->GetCurSel() + 1) % tabs->GetCount());
    }
  }
}

LRESULT CSampleWnd::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  // The base swallows SC_CLOSE; the sample keeps that and swaps the
  // maximise and restore buttons as the state changes.
  const bool wasZoomed = IsZoomed(GetHWND());
  // The state is read on both sides of this call, so the buttons change only when the command
  // really altered it.
  const LRESULT result = WindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
  const bool zoomed = IsZoomed(GetHWND());
  if (wasZoomed != zoomed) {
    CControlUI* maxButton = m_PaintManager.FindControl("maxbtn");
    CControlUI* restoreButton = m_PaintManager.FindControl("restorebtn");
    if (maxButton != nullptr) maxButton->SetVisible(!zoomed);
    if (restoreButton != nullptr) restoreButton->SetVisible(zoomed);
  }
  return result;
}

void CSampleWnd::OnFinalMessage(HWND hWnd) {
  // The base must run first, since the object may be gone after the switch.
  WindowImplBase::OnFinalMessage(hWnd);
  switch (m_final) {
    case FinalAction::kNothing:
      break;
    case FinalAction::kDelete:
      // Requires a window created with new; no member may be touched after this.
      delete this;
      break;
    case FinalAction::kQuit:
      PostQuitMessage(0);
      break;
  }
}

}  // namespace zt
