// The markup parser: styles open and close, tags in both bracket forms,
// images with frames, gaps, line breaks and links; text that is no tag
// stays text.
#include <gtest/gtest.h>

#include "ui/toolkit/gfx/attribute_parse.h"
#include "ui/toolkit/gfx/image_description.h"
#include "ui/toolkit/gfx/text_markup.h"

namespace zt {
namespace {

// A compact picture of the parse: T(text,bold,color) S(width) I(file,frames,frame) N.
std::string Describe(const ParsedMarkup& m) {
  std::string out;
  for (const MarkupItem& it : m.items) {
    // snprintf cuts an item at 159 characters instead of overrunning the buffer, so a table entry
    // with longer text would compare against a shortened picture.
    char buf[160];
    switch (it.kind) {
      case MarkupItem::kText:
        // Flags appear only when set, but font, colour and link are always printed. Unstyled text
        // therefore shows its defaults: font -1, colour 00000000 and link -1.
        snprintf(buf, sizeof(buf), "T(%s%s%s%s,f%d,%08X,l%d)", it.text.c_str(),
                 it.style.bold ? ",b" : "", it.style.italic ? ",i" : "",
                 it.style.underline ? ",u" : "", it.style.font, it.style.color, it.style.link);
        break;
      case MarkupItem::kSpace:
        snprintf(buf, sizeof(buf), "S(%d)", it.width);
        break;
      case MarkupItem::kImage:
        // An image item keeps its file name in the same text field that holds the words of a text
        // item.
        snprintf(buf, sizeof(buf), "I(%s,%d,%d,l%d)", it.text.c_str(), it.frames, it.frame,
                 it.style.link);
        break;
      case MarkupItem::kLineBreak:
        snprintf(buf, sizeof(buf), "N");
        break;
    }
    out += buf;
  }
  return out;
}

// Items are joined without a separator, so the expected strings also fix how runs are split: "a <
// b {unknown} {x} {x y}" must come back as one text item, not several. The argument decides what a
// tag means: {i} is italic while {i file frames frame} is an image, and {x} without a number stays
// text. Frames count from 0, so frame 7 of 2 becomes 1.
TEST(TextMarkupTest, ParsesTheFormsTheProgramWrites) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain", "T(plain,f-1,00000000,l-1)"},
      {"{b}Disk 1 (MBR){/b}", "T(Disk 1 (MBR),b,f-1,00000000,l-1)"},
      {"{x 4}{f 0}{c #000000}Operations{/c}{/f}", "S(4)T(Operations,f0,FF000000,l-1)"},
      {"{i gameicons.png 18 10}{x 4}x", "I(gameicons.png,18,10,l-1)S(4)T(x,f-1,00000000,l-1)"},
      {"Disk 1{n}MBR", "T(Disk 1,f-1,00000000,l-1)NT(MBR,f-1,00000000,l-1)"},
      {"<x 6><x 24><a><i tree_expand.png 2 1></a>C:",
       "S(6)S(24)I(tree_expand.png,2,1,l0)T(C:,f-1,00000000,l-1)"},
      {"{i}it{/i}{u}un{/u}", "T(it,i,f-1,00000000,l-1)T(un,u,f-1,00000000,l-1)"},
      {"{a http://x}go{/a}", "T(go,f-1,00000000,l0)"},
      // Not tags: literal text.
      {"a < b {unknown} {x} {x y}", "T(a < b {unknown} {x} {x y},f-1,00000000,l-1)"},
      {"{b}open", "T(open,b,f-1,00000000,l-1)"},
      {"{/b}{/c}stray", "T(stray,f-1,00000000,l-1)"},
      {"{i img.png 2 7}", "I(img.png,2,1,l-1)"},  // frame clamped to the last
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(ParseMarkup(c.in)), c.out) << c.in;
}

TEST(TextMarkupTest, LinkTargetsAreKeptInOrder) {
  // The second link names no target but still takes a slot, as an empty string. Links are numbered
  // with or without a target (the bare <a> above is link 0), so dropping the empty one would shift
  // later targets against the link numbers in the styles.
  ParsedMarkup m = ParseMarkup("{a one}1{/a} {a}2{/a}");
  ASSERT_EQ(m.linkTargets.size(), 2u);
  EXPECT_EQ(m.linkTargets[0], "one");
  EXPECT_EQ(m.linkTargets[1], "");
}

TEST(ImageDescriptionTest, ParsesFieldsAndAppliesModifiersOnTop) {
  TDrawInfo info;
  ParseImageDescription("file='disk_bg.png' corner='8,8,8,8' mask='#FFFF00FF' fade='100'", info);
  EXPECT_EQ(info.file, "disk_bg.png");
  EXPECT_EQ(info.corner, (RECT{8, 8, 8, 8}));
  EXPECT_EQ(info.mask, 0xFFFF00FFu);
  EXPECT_EQ(info.fade, 100);
  EXPECT_FALSE(info.hasDest);
  // Parsing again into the same info changes only the fields named in the new string; the file set
  // by the first call survives.
  ParseImageDescription("dest='1,2,3,4'", info);
  EXPECT_TRUE(info.hasDest);
  EXPECT_EQ(info.dest, (RECT{1, 2, 3, 4}));
  EXPECT_EQ(info.file, "disk_bg.png");
  TDrawInfo bare;
  // A string without any name='value' pair is taken whole as the file name.
  ParseImageDescription("tree_hot.bmp", bare);
  EXPECT_EQ(bare.file, "tree_hot.bmp");
}

TEST(AttributeParseTest, ValueForms) {
  EXPECT_EQ(ParseRect("1,2,3,4"), (RECT{1, 2, 3, 4}));
  // Numbers missing from the list are 0.
  EXPECT_EQ(ParseRect("5"), (RECT{5, 0, 0, 0}));
  EXPECT_EQ(ParseSize("930,650"), (SIZE{930, 650}));
  EXPECT_EQ(ParseColor("#FF112233"), 0xFF112233u);
  // Six digits mean an opaque colour, so FF is put in front; with eight digits the given alpha is
  // kept, even 00.
  EXPECT_EQ(ParseColor("#112233"), 0xFF112233u);
  EXPECT_EQ(ParseColor("#00112233"), 0x00112233u);
  EXPECT_TRUE(ParseBool("true"));
  EXPECT_TRUE(ParseBool("TRUE"));
  EXPECT_FALSE(ParseBool("false"));
  EXPECT_FALSE(ParseBool(""));
  std::vector<std::pair<std::string, std::string>> pairs;
  // Both quote characters are accepted, and a word without a value, such as "broken", yields no
  // pair.
  ForEachAttributeInList("a=\"1\" b='x y' broken",
                         [&](std::string_view n, std::string_view v) { pairs.emplace_back(n, v); });
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[1].second, "x y");
}

}  // namespace
}  // namespace zt
