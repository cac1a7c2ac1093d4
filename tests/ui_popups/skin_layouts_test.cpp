// The skin package's popup layouts: every layout in the package parses and
// names only images the package holds; the message box and menu layouts
// carry the window attributes, controls, classes and attributes their
// windows rely on.
#include <gtest/gtest.h>
#include <zip.h>

#include <pugixml.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "popups_fixture.h"
#include "ui/menu/menu_wnd.h"
#include "ui/message_box/message_box.h"
#include "ui/toolkit/core/container_ui.h"
#include "ui/toolkit/core/label_ui.h"
#include "ui/toolkit/core/tab_layout_ui.h"

namespace zt::testing {
namespace {

// The entries of the embedded skin package, with their bytes.
std::map<std::string, std::string> PackageEntries() {
  std::map<std::string, std::string> out;
  // A missing resource and a package that cannot be opened both give an empty map. The tests then
  // fail on their own checks: an assertion that the map is not empty, a failed lookup, or the
  // exception from at().
  const ResourceEntry* res = ProgramResources()->Find(kSkinResourceId, kSkinResourceType);
  if (res == nullptr) return out;
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer. The bytes belong to the program's resource table
  // and must stay valid until the archive is closed.
  zip_source_t* source = zip_source_buffer_create(res->data, res->size, 0, &error);
  zip_t* zip = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (zip == nullptr) {
    // libzip takes over the source only when the open succeeds, so after a failed open it still
    // has to be freed here.
    if (source != nullptr) zip_source_free(source);
    zip_error_fini(&error);
    return out;
  }
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    // An entry that cannot be examined or opened is skipped rather than reported, so callers see
    // it as absent from the package.
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    std::string bytes(st.size, '\0');
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    if (file == nullptr) continue;
    // st.size is the uncompressed size, and zip_fread delivers uncompressed bytes, so a complete
    // read returns exactly st.size. A short read or an error (-1) fails the comparison below and
    // the entry is left out, so no caller parses a truncated layout.
    const zip_int64_t got = zip_fread(file, bytes.data(), st.size);
    zip_fclose(file);
    if (got == static_cast<zip_int64_t>(st.size)) out[st.name] = std::move(bytes);
  }
  // Closes the archive without writing anything back and releases the source with it, which is why
  // this path has no zip_source_free.
  zip_discard(zip);
  zip_error_fini(&error);
  return out;
}

// Image names in an attribute value: a plain file name, or file='...' of
// an image description.
std::vector<std::string> ImagesIn(const std::string& value) {
  std::vector<std::string> out;
  // Both patterns are static, so they are compiled once and not again for every attribute. This
  // one captures the text between the quotes: file='button.png' yields button.png, and a value
  // with several such parts yields one name for each.
  static const std::regex kDescribed("file='([^']+)'");
  static const std::regex kPlain(R"(^[\w./-]+\.(png|bmp)$)");
  for (std::sregex_iterator it(value.begin(), value.end(), kDescribed), end; it != end; ++it) {
    out.push_back((*it)[1]);
  }
  // The plain form is tried only when no file='...' was found, and it must match the whole value.
  // "menu_bk.png" is taken as an image, while "0,0,0,36" or ordinary text yields nothing. A plain
  // name with an extension other than png or bmp is not recognised.
  if (out.empty() && std::regex_match(value, kPlain)) out.push_back(value);
  return out;
}

// Walks the tree depth first and looks at the value of every attribute, whatever the attribute is
// called, so a new image attribute in a layout is covered without a change here. The set folds
// repeated uses of one image into one name. Passing the document itself works, because it has no
// attributes and the walk goes straight on to its children.
void CollectImages(const pugi::xml_node& node, std::set<std::string>& images) {
  for (const pugi::xml_attribute& a : node.attributes()) {
    for (std::string& name : ImagesIn(a.value())) images.insert(std::move(name));
  }
  for (const pugi::xml_node& child : node.children()) CollectImages(child, images);
}

TEST(SkinPackage, EveryLayoutParsesAndNamesOnlyImagesItHolds) {
  const std::map<std::string, std::string> entries = PackageEntries();
  // Without this stop, an unreadable package would reach the loop over the entries with nothing to
  // check.
  ASSERT_FALSE(entries.empty());
  for (const char* layout : {"MessageBox/Error.xml", "MessageBox/Confirm.xml", "menu.xml"}) {
    EXPECT_EQ(entries.count(layout), 1u) << layout;
  }
  // No layout for the inform kind: that box is an empty window.
  EXPECT_EQ(entries.count("MessageBox/Inform.xml"), 0u);
  std::map<std::string, std::set<std::string>> found;
  for (const auto& [name, bytes] : entries) {
    // The length test has to come first: for a name shorter than four characters, size() - 4 would
    // wrap around and compare() would throw. For "menu.xml" (8 characters) the comparison starts
    // at 4 and sees ".xml".
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".xml") != 0) continue;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    // A layout that does not parse ends the test here, while an image that is missing below is
    // only recorded, so one run lists every missing image of the layouts it reaches.
    ASSERT_TRUE(parsed) << name << ": " << parsed.description();
    ASSERT_TRUE(doc.child("Window")) << name;
    std::set<std::string> images;
    CollectImages(doc, images);
    for (const std::string& image : images) {
      EXPECT_EQ(entries.count(image), 1u) << name << " names " << image;
    }
    found[name] = std::move(images);
  }
  // The images the popup layouts draw with were found in them.
  const std::set<std::string> box = {"btn_close_normal.png", "btn_close_highlight.png",
                                     "btn_close_down.png",   "button.png",
                                     "button_h.png",         "button_p.png"};
  // The sets are compared for equality, so an image added to a popup layout fails here just as a
  // dropped one does, and the expected set must change with the layout. If a layout was not found,
  // operator[] supplies an empty set and the comparison fails.
  EXPECT_EQ(found["MessageBox/Error.xml"], box);
  EXPECT_EQ(found["MessageBox/Confirm.xml"], box);
  EXPECT_EQ(found["menu.xml"],
            (std::set<std::string>{"menu_bk.png", "menu_hot_bk.png", "separate_menu_item.png"}));
}

// Expected attributes of a layout's Window element, as the literal text in the XML. An empty
// string stands for an attribute that is absent or empty, since pugixml returns "" for both.
struct WindowAttributes {
  const char* layout;
  const char* caption;
  const char* sizebox;
  const char* roundcorner;
  const char* mininfo;
  const char* bktrans;
};

TEST(SkinPackage, WindowAttributesOfThePopupLayouts) {
  const std::map<std::string, std::string> entries = PackageEntries();
  const WindowAttributes cases[] = {
      {"MessageBox/Error.xml", "0,0,0,36", "4,4,4,4", "4,4,4,4", "300,120", ""},
      {"MessageBox/Confirm.xml", "0,0,0,36", "4,4,4,4", "4,4,4,4", "300,150", ""},
      {"menu.xml", "", "", "", "", "true"},
      // The main window's minimum keeps every column of its lists in sight.
      {"skin.xml", "0,0,0,60", "4,4,4,4", "4,4,4,4", "930,650", ""},
  };
  for (const WindowAttributes& c : cases) {
    auto it = entries.find(c.layout);
    ASSERT_NE(it, entries.end()) << c.layout;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(it->second.data(), it->second.size()));
    const pugi::xml_node window = doc.child("Window");
    // The comparison is on text, not on parsed numbers, so even a changed space inside "4,4,4,4"
    // would fail.
    EXPECT_STREQ(window.attribute("caption").value(), c.caption) << c.layout;
    EXPECT_STREQ(window.attribute("sizebox").value(), c.sizebox) << c.layout;
    EXPECT_STREQ(window.attribute("roundcorner").value(), c.roundcorner) << c.layout;
    EXPECT_STREQ(window.attribute("mininfo").value(), c.mininfo) << c.layout;
    EXPECT_STREQ(window.attribute("bktrans").value(), c.bktrans) << c.layout;
  }
}

class MessageBoxLayoutTest : public PopupTest {
 protected:
  // Runs `check` inside a box of `kind`, then closes it.
  void InBox(int kind, int width, int height, const std::function<void(CMessageBox*)>& check) {
    auto* box = new CMessageBox;
    // The step must be queued before Show, which does not return until the box closes. Capturing
    // by reference is sound for the same reason: box and check are still alive whenever the step
    // runs inside Show's loop.
    m_driver.Then([&] {
      check(box);
      // A failed ASSERT inside check returns only from check, so Escape is still sent and the
      // modal loop ends instead of hanging the test.
      headless::KeyDown(box->GetHWND(), VK_ESCAPE);
    });
    box->Show(m_hostWnd, kind, nullptr, "text", width, height);
  }

  // One driver serves every box a test opens. Its hook does nothing while the queue is empty, so
  // each InBox call queues its own single step.
  CModalDriver m_driver;
};

TEST_F(MessageBoxLayoutTest, NamedControlsOfBothLayouts) {
  for (int kind : {CMessageBox::kError, CMessageBox::kConfirm}) {
    // These are the minimum heights the two layouts declare in mininfo, so each box is laid out at
    // its smallest size.
    const int height = kind == CMessageBox::kError ? 120 : 150;
    InBox(kind, 300, height, [&](CMessageBox* box) {
      CPaintManagerUI& pm = box->GetPaintManager();
      EXPECT_EQ(pm.GetCaptionRect(), (RECT{0, 0, 0, 36}));
      EXPECT_EQ(pm.GetSizeBox(), (RECT{4, 4, 4, 4}));
      EXPECT_EQ(pm.GetRoundCorner(), (SIZE{4, 4}));
      EXPECT_EQ(pm.GetMinInfo(), (SIZE{300, height}));

      auto* title = static_cast<CLabelUI*>(pm.FindControl("title"));
      ASSERT_NE(title, nullptr);
      EXPECT_EQ(title->GetClass(), "TextUI");
      EXPECT_TRUE(title->IsFloat());
      EXPECT_EQ(title->GetPos(), (RECT{10, 10, 200, 30}));
      EXPECT_EQ(title->GetTextColor(), 0xFFFFFFFFu);
      const TFontInfo* font = pm.GetFont(title->GetFont());
      ASSERT_NE(font, nullptr);
      EXPECT_TRUE(font->bold);

      CControlUI* close = pm.FindControl("closebtn");
      ASSERT_NE(close, nullptr);
      EXPECT_EQ(close->GetClass(), "ButtonUI");
      // At the top right, inside the caption bar.
      EXPECT_EQ(close->GetPos().right, 300 - 8);
      EXPECT_LT(close->GetPos().bottom, 36);

      auto* message = static_cast<CLabelUI*>(pm.FindControl("message"));
      ASSERT_NE(message, nullptr);
      EXPECT_EQ(message->GetClass(), "TextUI");
      EXPECT_EQ(message->GetTextColor(), 0xFF000000u);
      EXPECT_EQ(message->GetPos().left, 10);
      EXPECT_EQ(message->GetPos().right, 290);
      // The message starts 10 pixels below the 36-pixel caption bar, at 46.
      EXPECT_EQ(message->GetPos().top, 36 + 10);

      CControlUI* ok = pm.FindControl("okbtn");
      ASSERT_NE(ok, nullptr);
      EXPECT_EQ(ok->GetClass(), "ButtonUI");
      EXPECT_EQ(ok->GetText(), "OK");
      // 60 x 25, centred in the bottom row of 35 pixels.
      EXPECT_EQ(ok->GetPos(), (RECT{120, height - 30, 180, height - 5}));
      // The message ends where the button row begins: at 85 in the 120-pixel error box and at 115
      // in the 150-pixel confirm box. In the error box the OK button then spans 90 to 115, 5
      // pixels clear of the row's edges.
      EXPECT_EQ(message->GetPos().bottom, height - 35);

      CControlUI* cancel = pm.FindControl("cancelbtn");
      if (kind == CMessageBox::kError) {
        EXPECT_EQ(cancel, nullptr);
      } else {
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->GetClass(), "ButtonUI");
        EXPECT_EQ(cancel->GetText(), "Cancel");
        // OK keeps its centred place at 120 to 180 in both layouts, and Cancel follows after a
        // 10-pixel gap, so the pair as a whole sits to the right of centre.
        EXPECT_EQ(cancel->GetPos(), (RECT{190, height - 30, 250, height - 5}));
      }
    });
  }
}

TEST_F(MessageBoxLayoutTest, TheLayoutTitleIsReplacedButExists) {
  // The layout's own title text, before Show puts the caption in.
  const std::map<std::string, std::string> entries = PackageEntries();
  for (const char* layout : {"MessageBox/Error.xml", "MessageBox/Confirm.xml"}) {
    pugi::xml_document doc;
    // at() throws when the layout is missing, which fails the test. The reference points into the
    // map, so entries must outlive its use.
    const std::string& bytes = entries.at(layout);
    ASSERT_TRUE(doc.load_buffer(bytes.data(), bytes.size()));
    // find_node returns the first match in depth-first order. The string_view makes this a
    // comparison of contents; comparing the two char pointers directly would not be.
    const pugi::xml_node title = doc.find_node([](const pugi::xml_node& n) {
      return std::string_view(n.attribute("name").value()) == "title";
    });
    EXPECT_STREQ(title.attribute("text").value(), "Message Box") << layout;
    const pugi::xml_node message = doc.find_node([](const pugi::xml_node& n) {
      return std::string_view(n.attribute("name").value()) == "message";
    });
    EXPECT_STREQ(message.attribute("text").value(), "") << layout;
  }
}

// What one page of the menu should hold. Disabled entries are counted in entries as well: id_view
// has 5 entries, one of them disabled, plus 1 separator, so 6 rows in all.
struct MenuPageLayout {
  const char* name;  // empty for the context pages
  int width, height;
  int entries;  // 22-pixel entries
  int separators;
  int disabled;  // disabled entries (separators not counted)
};

using MenuLayoutTest = PopupTest;

TEST_F(MenuLayoutTest, PagesEntriesAndClasses) {
  auto* menu = new CMenuWnd;
  menu->Init(m_host->GetPaintManager().GetRoot(), RECT{100, 100, 250, 140});
  ASSERT_NE(menu->GetHWND(), nullptr);
  headless::PumpUntilIdle();
  CPaintManagerUI& pm = menu->GetPaintManager();
  EXPECT_TRUE(pm.IsBackgroundTransparent());
  auto* tab = static_cast<CTabLayoutUI*>(pm.FindControl("IDR_MENU"));
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->GetClass(), "TabLayoutUI");
  EXPECT_EQ(pm.GetRoot(), tab);
  const MenuPageLayout pages[] = {
      {"id_general", 160, 120, 5, 0, 0},
      {"id_view", 160, 120, 5, 1, 1},
      {"id_partitions", 160, 180, 8, 0, 0},
      {"id_wizard", 180, 70, 3, 0, 0},
      {"id_advanced", 160, 70, 2, 0, 0},
      {"id_help", 190, 130, 4, 2, 0},
      {"", 0, 0, 1, 0, 0},
      {"", 0, 0, 1, 0, 0},
  };
  // Must stop the test on a mismatch, because the loop below dereferences the items at 0 to 7
  // without checking them.
  ASSERT_EQ(tab->GetCount(), 8);
  for (int i = 0; i < 8; ++i) {
    const MenuPageLayout& want = pages[i];
    auto* page = static_cast<CContainerUI*>(tab->GetItemAt(i));
    EXPECT_EQ(page->GetClass(), "ListUI") << i;
    EXPECT_EQ(page->GetName(), want.name) << i;
    EXPECT_EQ(page->GetFixedWidth(), want.width) << i;
    EXPECT_EQ(page->GetFixedHeight(), want.height) << i;
    int entries = 0, separators = 0, disabled = 0;
    for (int j = 0; j < page->GetCount(); ++j) {
      auto* row = static_cast<CContainerUI*>(page->GetItemAt(j));
      EXPECT_EQ(row->GetClass(), "ListContainerElementUI") << i << "/" << j;
      // Rows are told apart by height alone: 5 pixels means a separator, and anything else must be
      // a 22-pixel entry. The continue keeps separators, which are disabled too, out of both the
      // entry and the disabled counts.
      if (row->GetFixedHeight() == 5) {
        ++separators;
        EXPECT_FALSE(row->IsEnabled());
        EXPECT_NE(row->GetBkImage().find("separate_menu_item.png"), std::string::npos);
        continue;
      }
      EXPECT_EQ(row->GetFixedHeight(), 22) << i << "/" << j;
      ++entries;
      if (!row->IsEnabled()) ++disabled;
      // An assertion, because the next line takes child 0 and uses it unchecked.
      ASSERT_EQ(row->GetCount(), 1) << i << "/" << j;
      auto* label = static_cast<CLabelUI*>(row->GetItemAt(0));
      EXPECT_EQ(label->GetClass(), "LabelUI");
      EXPECT_FALSE(label->IsMouseEnabled()) << i << "/" << j;
      EXPECT_FALSE(label->GetText().empty());
      // Menu-bar entries carry no name the menu acts on.
      if (i < 6) {
        EXPECT_EQ(row->GetName(), "") << i << "/" << j;
      }
    }
    EXPECT_EQ(entries, want.entries) << i;
    EXPECT_EQ(separators, want.separators) << i;
    EXPECT_EQ(disabled, want.disabled) << i;
  }
  // The last two pages have no name to find them by, so they are identified by position, 6 and 7,
  // and by the name of their entry.
  struct ContextPage {
    int index;
    const char* entry;
    const char* text;
  };
  for (const ContextPage& c : {ContextPage{6, "CreatePartition", "Create Partition"},
                               ContextPage{7, "FormatPartition", "Format Partition"}}) {
    auto* page = static_cast<CContainerUI*>(tab->GetItemAt(c.index));
    EXPECT_EQ(page->GetInset(), (RECT{8, 8, 8, 8}));
    EXPECT_NE(page->GetBkImage().find("menu_bk.png"), std::string::npos);
    // The table above expects a single entry on these pages, so item 0 is that entry. The
    // identifying name sits on the row, while the visible text belongs to the label inside it.
    auto* row = static_cast<CContainerUI*>(page->GetItemAt(0));
    EXPECT_EQ(row->GetName(), c.entry);
    auto* label = static_cast<CLabelUI*>(row->GetItemAt(0));
    EXPECT_EQ(label->GetText(), c.text);
    EXPECT_EQ(label->GetTextPadding().left, 30);
  }
  // The menu was opened over the host's root control, so it is destroyed and its remaining
  // messages are drained before TearDown destroys the host.
  DestroyWindow(menu->GetHWND());
  headless::PumpUntilIdle();
}

}  // namespace
}  // namespace zt::testing
