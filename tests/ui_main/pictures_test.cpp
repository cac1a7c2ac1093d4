// Pictures of the program's windows painted headless into the artefact
// folder ($ZT_ARTIFACT_DIR): the main window at 930 x 650 and maximised,
// both dialog modes, with checks that no disk-list column text is cut at the
// default size.
#include <sys/stat.h>

#include <cstdlib>

#include "main_window_fixture.h"
#include "ui/partition_dialog/pop_up_wnd.h"
#include "ui/toolkit/controls/list_header_ui.h"
#include "ui/toolkit/controls/list_text_element_ui.h"
#include "ui/toolkit/controls/text_ui.h"
#include "ui/toolkit/gfx/render_engine.h"

namespace zt::testing {
namespace {

std::string PictureDir() {
  const char* dir = std::getenv("ZT_ARTIFACT_DIR");
  std::string path = dir != nullptr && dir[0] != '\0' ? dir : ZT_BINARY_DIR "/artifacts";
  mkdir(path.c_str(), 0755);
  return path;
}

class PicturesTest : public MainWindowTest {};

TEST_F(PicturesTest, MainWindowAtItsSizeAndMaximised) {
  headless::SetWorkArea(RECT{0, 0, 1366, 768});
  OpenWindow();
  Disks()->SelectItem(RowOf("* DEMOFAT32"), false);
  headless::PumpUntilIdle();
  EXPECT_TRUE(headless::SaveWindowPng(m_hwnd, PictureDir() + "/main_window.png"));
  Click(Pm().FindControl("maxbtn"));
  headless::PumpUntilIdle();
  EXPECT_TRUE(headless::SaveWindowPng(m_hwnd, PictureDir() + "/main_window_maximised.png"));
}

TEST_F(PicturesTest, NoColumnTextIsCutAtTheDefaultSize) {
  OpenWindow();
  // The widest texts the columns take: a three-digit disk number with the
  // longest type name in bold, an 11-character FAT label in capitals, the
  // longest sizes and words.
  CListExUI::Node* disk = Disks()->AppendNode("{b}Disk 128 (RemovableMedia){/b}|", nullptr);
  Disks()->AppendNode(
      "Z: RECOVERYWIN|Unallocated |1023.99 GB|1023.99 GB|1023.99 GB|System|Logical|", disk);
  headless::PumpUntilIdle();
  TListInfoUI* info = Disks()->GetListInfo();
  ASSERT_GE(info->nColumns, 7);
  for (int i = 0; i < Disks()->GetCount(); ++i) {
    auto* row = static_cast<CListTextElementUI*>(Disks()->GetItemAt(i));
    for (int c = 0; c < row->GetColumnCount() && c < info->nColumns; ++c) {
      const SIZE need = CRenderEngine::MeasureText(&Pm(), row->GetText(c), info->nFont, true);
      const int room = info->rcColumn[c].right - info->rcColumn[c].left - info->rcTextPadding.left -
                       info->rcTextPadding.right;
      EXPECT_LE(need.cx, room) << "row " << i << " column " << c << ": " << row->GetText(c)
                               << " needs " << need.cx << " of " << room;
    }
  }
}

// The text controls under `control` whose text starts with `prefix`.
void CollectTexts(CControlUI* control, const std::string& prefix, std::vector<CTextUI*>* out) {
  if (auto* text = dynamic_cast<CTextUI*>(control)) {
    if (text->GetText().rfind(prefix, 0) == 0) out->push_back(text);
  }
  if (auto* container = dynamic_cast<CContainerUI*>(control)) {
    for (int i = 0; i < container->GetCount(); ++i)
      CollectTexts(container->GetItemAt(i), prefix, out);
  }
}

TEST_F(PicturesTest, DiskBarHeadersShowTheirLinesWhole) {
  // Demo disk 3 is the removable one: its header names the longest type.
  OpenWindow();
  std::vector<CTextUI*> headers;
  CollectTexts(Pm().GetRoot(), "Disk ", &headers);
  ASSERT_EQ(headers.size(), 3u);
  bool sawRemovable = false;
  for (CTextUI* header : headers) {
    const RECT pos = header->GetPos();
    const RECT pad = header->GetTextPadding();
    const int room = pos.right - pos.left - pad.left - pad.right;
    const std::string text = header->GetText();
    size_t at = 0;
    while (at <= text.size()) {
      size_t end = text.find("{n}", at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      line.erase(line.find_last_not_of(' ') + 1);
      if (line == "RemovableMedia") sawRemovable = true;
      const SIZE need = CRenderEngine::MeasureText(&Pm(), line, header->GetFont(), true);
      EXPECT_LE(need.cx, room) << "\"" << line << "\" needs " << need.cx << " of " << room;
      at = end + 3;
    }
  }
  EXPECT_TRUE(sawRemovable);
}

TEST_F(PicturesTest, BothDialogModes) {
  OpenWindow();
  struct Mode {
    const char* row;
    int mode;
    const char* file;
    int height;
    const char* picture;
  };
  for (const Mode& m : {Mode{"*", 0, "PopUpWnd.xml", 450, "/create_dialog.png"},
                        Mode{"* DEMOFAT32", 1, "PopUpWnd_Format.xml", 250, "/format_dialog.png"}}) {
    Disks()->SelectItem(RowOf(m.row), false);
    auto* dialog = new CPopUpWnd(m_window->Record(), &Pm());
    dialog->SetDeleteOnFinal(false);
    dialog->SetMode(m.mode);
    dialog->SetSkinFile(m.file);
    HWND h = dialog->Create(m_hwnd, "", 0x96C80000, 0x81, 0, 0, 600, m.height);
    ASSERT_NE(h, nullptr);
    headless::PumpUntilIdle();
    EXPECT_TRUE(headless::SaveWindowPng(h, PictureDir() + m.picture));
    DestroyWindow(h);
    headless::PumpUntilIdle();
    delete dialog;
  }
}

}  // namespace
}  // namespace zt::testing
