// Layouts and images come from a registered zip archive in memory (the
// skin package's way) before the resource folder; a window sharing another
// window's resources gets its fonts and images.
#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <sstream>

#include "tests/ui_toolkit/test_images.h"
#include "tests/ui_toolkit/test_window.h"
#include "ui/toolkit/builder/dialog_builder.h"
#include "ui/toolkit/core/paint_manager_ui.h"

namespace zt {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Writes a zip archive of (name, bytes) entries and returns its bytes.
std::string MakeZip(const std::string& path,
                    const std::vector<std::pair<std::string, std::string>>& entries) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (z == nullptr) return {};
  for (const auto& [name, bytes] : entries) {
    zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
  }
  zip_close(z);
  return ReadAll(path);
}

TEST(ResourceTest, LayoutAndImagesComeFromTheZipBuffer) {
  test::TempImageDir dir;
  dir.WritePng("red.png", 4, 4, [](int, int) { return 0xFFFF0000u; });
  std::string layout =
      "<Window size='40,20' caption='0,0,0,10'>"
      "<HorizontalLayout><Control name='a' bkimage='images/red.png'/>"
      "<Control name='b' bkcolor='#FF0000FF'/></HorizontalLayout></Window>";
  std::string zip = MakeZip(
      dir.Path() + "/skin.zip",
      {{"MessageBox/Test.xml", layout}, {"images/red.png", ReadAll(dir.Path() + "/red.png")}});
  ASSERT_FALSE(zip.empty());

  CPaintManagerUI::SetResourcePath(dir.Path() + "/");
  EXPECT_EQ(CPaintManagerUI::GetResourceZip(), "");
  CPaintManagerUI::SetResourceZip(zip.data(), zip.size());
  EXPECT_NE(CPaintManagerUI::GetResourceZip(), "");

  CPaintManagerUI pm;
  pm.InitOffscreen(40, 20);
  CDialogBuilder builder;
  CControlUI* root = builder.Create("MessageBox/Test.xml", "", nullptr, &pm);
  ASSERT_NE(root, nullptr) << builder.GetLastErrorMessage();
  pm.AttachDialog(root);
  pm.PaintNow();
  EXPECT_EQ(pm.GetInitSize(), (SIZE{40, 20}));
  EXPECT_EQ(pm.GetPixel(5, 5), 0xFFFF0000u);  // image from the archive
  EXPECT_EQ(pm.GetPixel(35, 5), 0xFF0000FFu);
  // A name the archive lacks falls back to the folder.
  std::string bytes;
  EXPECT_TRUE(CPaintManagerUI::LoadResource("red.png", bytes));
  EXPECT_FALSE(CPaintManagerUI::LoadResource("MessageBox/Missing.xml", bytes));
  EXPECT_EQ(builder.Create("MessageBox/Inform.xml", "", nullptr, &pm), nullptr);
  CPaintManagerUI::Term();
  EXPECT_EQ(CPaintManagerUI::GetResourceZip(), "");
}

TEST(ResourceTest, ParentResourceSharesFontsAndDefaults) {
  CPaintManagerUI parent;
  parent.InitOffscreen(10, 10);
  parent.AddFont(-1, "DejaVu Sans", 17, true, false, false, true);
  parent.AddFont(-1, "DejaVu Sans", 9, false, false, false);
  parent.AddDefaultAttributeList("Button", "height=\"25\"");
  CPaintManagerUI child;
  child.InitOffscreen(10, 10);
  EXPECT_EQ(child.GetDefaultFontInfo()->size, 12);  // built-in before sharing
  child.UseParentResource(&parent);
  EXPECT_EQ(child.GetParentResource(), &parent);
  EXPECT_EQ(child.GetDefaultFontInfo()->size, 17);
  EXPECT_EQ(child.GetFont(1)->size, 9);
  EXPECT_EQ(child.GetDefaultAttributeList("Button"), "height=\"25\"");
  // A cycle is refused.
  parent.UseParentResource(&child);
  EXPECT_EQ(parent.GetParentResource(), nullptr);
}

}  // namespace
}  // namespace zt
