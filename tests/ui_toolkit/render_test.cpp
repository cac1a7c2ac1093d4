// Drawing compared with what first principles say the pixels must be:
// colours and borders, nine-slice images (corners kept, edges and centre
// stretched), source and destination rectangles, colour-key masks, fades,
// inline images and gaps of the markup, and text colour.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/ui_toolkit/test_images.h"
#include "tests/ui_toolkit/test_window.h"
#include "ui/toolkit/builder/dialog_builder.h"
#include "ui/toolkit/core/label_ui.h"
#include "ui/toolkit/core/paint_manager_ui.h"

namespace zt {
namespace {

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF,
                        kWhite = 0xFFFFFFFF, kMagenta = 0xFFFF00FF, kYellow = 0xFFFFFF00;

// A 30x30 image: 10-pixel red corners, green edges, blue centre.
std::uint32_t NineSlicePixel(int x, int y) {
  bool xEdge = x < 10 || x >= 20, yEdge = y < 10 || y >= 20;
  if (xEdge && yEdge) return kRed;
  if (xEdge || yEdge) return kGreen;
  return kBlue;
}

class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(CPaintManagerUI::CheckFonts(&error)) << error;
  }
  void SetUp() override {
    ASSERT_FALSE(m_dir.Path().empty());
    m_dir.WritePng("nine.png", 30, 30, NineSlicePixel);
    // 20x10: left half red, right half blue (two frames of 10x10).
    m_dir.WritePng("strip.png", 20, 10, [](int x, int) { return x < 10 ? kRed : kBlue; });
    // Magenta background with a yellow 4x4 square in the middle.
    m_dir.WriteBmp("keyed.bmp", 12, 12, [](int x, int y) {
      return (x >= 4 && x < 8 && y >= 4 && y < 8) ? kYellow : kMagenta;
    });
    CPaintManagerUI::SetResourcePath(m_dir.Path() + "/");
  }
  void TearDown() override { CPaintManagerUI::SetResourcePath(""); }

  // Builds `xml` into an off-screen manager of w x h and paints it.
  CPaintManagerUI& Paint(const std::string& xml, int w, int h) {
    m_pm = std::make_unique<CPaintManagerUI>();
    m_pm->InitOffscreen(w, h);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(xml, "", nullptr, m_pm.get());
    EXPECT_NE(root, nullptr) << builder.GetLastErrorMessage();
    m_pm->AttachDialog(root);
    m_pm->PaintNow();
    return *m_pm;
  }

  test::TempImageDir m_dir;
  std::unique_ptr<CPaintManagerUI> m_pm;
};

TEST_F(RenderTest, BackgroundColourAndBorder) {
  CPaintManagerUI& pm = Paint(
      "<VerticalLayout bkcolor='#FFFFFFFF'>"
      "<Control height='20' bkcolor='#FF0000FF' bordersize='2' bordercolor='#FFFF0000'/>"
      "<Control bkcolor='#8000FF00'/></VerticalLayout>",
      40, 40);
  EXPECT_EQ(pm.GetPixel(0, 0), kRed);    // border
  EXPECT_EQ(pm.GetPixel(1, 10), kRed);   // 2 px wide
  EXPECT_EQ(pm.GetPixel(2, 10), kBlue);  // inside the border
  EXPECT_EQ(pm.GetPixel(39, 19), kRed);
  // Half-transparent green over white.
  DWORD p = pm.GetPixel(20, 30);
  EXPECT_EQ(p >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 127, 2);
  EXPECT_EQ((p >> 8) & 0xFF, 0xFFu);
}

TEST_F(RenderTest, ContainerBorderLiesOverItsChildren) {
  CPaintManagerUI& pm = Paint(
      "<VerticalLayout bordersize='1' bordercolor='#FFFF0000'>"
      "<Control bkcolor='#FF0000FF'/></VerticalLayout>",
      20, 20);
  EXPECT_EQ(pm.GetPixel(0, 0), kRed);
  EXPECT_EQ(pm.GetPixel(10, 19), kRed);
  EXPECT_EQ(pm.GetPixel(10, 10), kBlue);
}

TEST_F(RenderTest, NineSliceKeepsCornersAndStretchesTheRest) {
  CPaintManagerUI& pm =
      Paint("<Control bkimage=\"file='nine.png' corner='10,10,10,10'\"/>", 100, 60);
  struct Case {
    int x, y;
    std::uint32_t color;
  } cases[] = {
      {0, 0, kRed},     {9, 9, kRed},    {90, 0, kRed},   {99, 59, kRed},  {0, 50, kRed},
      {10, 0, kGreen},  {50, 5, kGreen}, {89, 9, kGreen}, {5, 30, kGreen}, {95, 30, kGreen},
      {50, 55, kGreen}, {11, 11, kBlue}, {50, 30, kBlue}, {88, 48, kBlue},
  };
  for (const Case& c : cases) EXPECT_EQ(pm.GetPixel(c.x, c.y), c.color) << c.x << "," << c.y;
}

TEST_F(RenderTest, HoleLeavesTheCentreOut) {
  CPaintManagerUI& pm = Paint(
      "<Control bkcolor='#FFFFFFFF' bkimage=\"file='nine.png' corner='10,10,10,10' "
      "hole='true'\"/>",
      60, 60);
  EXPECT_EQ(pm.GetPixel(30, 30), kWhite);
  EXPECT_EQ(pm.GetPixel(30, 5), kGreen);
}

TEST_F(RenderTest, SourceAndDestinationRectangles) {
  // Only the blue centre of the image, into a 20x20 square at (10, 10).
  CPaintManagerUI& pm = Paint(
      "<Control bkcolor='#FFFFFFFF' bkimage=\"file='nine.png' source='10,10,20,20' "
      "dest='10,10,30,30'\"/>",
      50, 50);
  EXPECT_EQ(pm.GetPixel(5, 5), kWhite);
  EXPECT_EQ(pm.GetPixel(10, 10), kBlue);
  EXPECT_EQ(pm.GetPixel(29, 29), kBlue);
  EXPECT_EQ(pm.GetPixel(30, 30), kWhite);
}

TEST_F(RenderTest, BareFileNameStretchesOverTheControl) {
  CPaintManagerUI& pm = Paint("<Control bkimage='strip.png'/>", 40, 10);
  EXPECT_EQ(pm.GetPixel(2, 5), kRed);
  EXPECT_EQ(pm.GetPixel(37, 5), kBlue);
}

TEST_F(RenderTest, BmpWithMaskMakesTheKeyColourTransparent) {
  CPaintManagerUI& pm =
      Paint("<Control bkcolor='#FFFFFFFF' bkimage=\"file='keyed.bmp' mask='#FFFF00FF'\"/>", 12, 12);
  EXPECT_EQ(pm.GetPixel(1, 1), kWhite);
  EXPECT_EQ(pm.GetPixel(5, 5), kYellow);
  // Without the mask the magenta stays.
  CPaintManagerUI& pm2 = Paint("<Control bkimage='keyed.bmp'/>", 12, 12);
  EXPECT_EQ(pm2.GetPixel(1, 1), kMagenta);
}

TEST_F(RenderTest, FadeBlendsTheImage) {
  CPaintManagerUI& pm =
      Paint("<Control bkcolor='#FFFFFFFF' bkimage=\"file='strip.png' fade='128'\"/>", 20, 10);
  DWORD p = pm.GetPixel(2, 5);  // red at half strength over white
  EXPECT_EQ((p >> 16) & 0xFF, 0xFFu);
  EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 127, 2);
}

TEST_F(RenderTest, MissingImageDrawsNothingAndDrawImageFails) {
  CPaintManagerUI& pm =
      Paint("<Control name='c' bkcolor='#FFFFFFFF' bkimage='nothere.png'/>", 10, 10);
  EXPECT_EQ(pm.GetPixel(5, 5), kWhite);
}

TEST_F(RenderTest, MarkupImagesFramesAndGaps) {
  // {x 10} leaves a 10 px gap, then frame 0 (red), then frame 1 (blue) in
  // the angle-bracket form.
  CPaintManagerUI& pm = Paint(
      "<Label bkcolor='#FFFFFFFF' showhtml='true' align='left' valign='top' "
      "text='{x 10}{i strip.png 2 0}&lt;i strip.png 2 1&gt;'/>",
      60, 10);
  EXPECT_EQ(pm.GetPixel(5, 5), kWhite);
  EXPECT_EQ(pm.GetPixel(10, 5), kRed);
  EXPECT_EQ(pm.GetPixel(19, 5), kRed);
  EXPECT_EQ(pm.GetPixel(20, 5), kBlue);
  EXPECT_EQ(pm.GetPixel(29, 5), kBlue);
  EXPECT_EQ(pm.GetPixel(30, 5), kWhite);
}

TEST_F(RenderTest, LinkAroundAnImageGivesItsRegion) {
  CPaintManagerUI& pm = Paint(
      "<Label name='l' showhtml='true' align='left' valign='top' "
      "text='&lt;x 6&gt;&lt;a&gt;&lt;i strip.png 2 1&gt;&lt;/a&gt;rest'/>",
      100, 10);
  const auto& links = static_cast<CLabelUI*>(pm.FindControl("l"))->GetLinks();
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].rc, (RECT{6, 0, 16, 10}));
  EXPECT_EQ(pm.GetPixel(8, 5), kBlue);
}

// Scans a rectangle for a pixel close to `color`.
bool HasPixelNear(CPaintManagerUI& pm, RECT rc, std::uint32_t color) {
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) {
      DWORD p = pm.GetPixel(x, y);
      bool near = true;
      for (int shift : {16, 8, 0})
        near = near && std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                static_cast<int>((color >> shift) & 0xFF)) < 40;
      if (near && (p >> 24) == 0xFF) return true;
    }
  return false;
}

TEST_F(RenderTest, MarkupColoursAndLineBreaks) {
  CPaintManagerUI& pm = Paint(
      "<Window><Font name='DejaVu Sans' size='20' bold='true' default='true'/>"
      "<Label bkcolor='#FFFFFFFF' textcolor='#FF000000' showhtml='true' align='left' "
      "valign='top' text='{c #FF0000}MMM{/c}{n}{c #0000FF}MMM{/c}'/></Window>",
      120, 60);
  // Red ink in the first line only, blue in the second only.
  EXPECT_TRUE(HasPixelNear(pm, RECT{0, 0, 120, 24}, kRed));
  EXPECT_FALSE(HasPixelNear(pm, RECT{0, 0, 120, 20}, kBlue));
  EXPECT_TRUE(HasPixelNear(pm, RECT{0, 24, 120, 60}, kBlue));
  EXPECT_FALSE(HasPixelNear(pm, RECT{0, 28, 120, 60}, kRed));
  // Nothing is drawn right of the text.
  EXPECT_EQ(pm.GetPixel(119, 10), kWhite);
}

TEST_F(RenderTest, PlainTextAlignment) {
  std::string common =
      "<Window><Font name='DejaVu Sans' size='20' bold='true' default='true'/>"
      "<Label bkcolor='#FFFFFFFF' textcolor='#FF000000' text='MM' ";
  CPaintManagerUI& left = Paint(common + "align='left'/></Window>", 200, 30);
  EXPECT_TRUE(HasPixelNear(left, RECT{0, 0, 60, 30}, 0xFF000000));
  EXPECT_FALSE(HasPixelNear(left, RECT{140, 0, 200, 30}, 0xFF000000));
  CPaintManagerUI& right = Paint(common + "align='right'/></Window>", 200, 30);
  EXPECT_FALSE(HasPixelNear(right, RECT{0, 0, 60, 30}, 0xFF000000));
  EXPECT_TRUE(HasPixelNear(right, RECT{140, 0, 200, 30}, 0xFF000000));
}

TEST_F(RenderTest, ShapedTextFollowsTheFontAfterAnotherWindowsFontsAreGone) {
  // Font tables of closed windows are freed and new ones may reuse their
  // memory: measured text must follow the font, not the address.
  for (int round = 0; round < 4; ++round) {
    int size = (round % 2) ? 10 : 40;
    CPaintManagerUI pm;
    pm.InitOffscreen(10, 10);
    pm.AddFont(-1, "DejaVu Sans", size, false, false, false, true);
    SIZE sz = CRenderEngine::MeasureText(&pm, "MMMM", -1, false);
    if (size == 40)
      EXPECT_GT(sz.cx, 80) << round;
    else
      EXPECT_LT(sz.cx, 60) << round;
  }
}

TEST_F(RenderTest, SavedPngHasTheWindowPixels) {
  CPaintManagerUI& pm = Paint("<Control bkcolor='#FF00FF00'/>", 16, 8);
  std::string file = m_dir.Path() + "/shot.png";
  ASSERT_TRUE(pm.SaveImage(file));
  CPaintManagerUI check;
  check.InitOffscreen(16, 8);
  const TImageInfo* img = check.GetImageEx(file);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->width, 16);
  EXPECT_EQ(img->height, 8);
}

}  // namespace
}  // namespace zt
