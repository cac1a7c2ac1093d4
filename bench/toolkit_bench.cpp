// toolkit_bench: how long a full repaint of a 930x650 window takes, and how
// the program's tree list and disk bar cope with the largest disk model.
//
// The window is main-window-like: a nine-slice title bar, a 220-pixel
// column of marked-up rows, a 40-row table of seven text columns and a bar
// of nine-sliced blocks. It is painted off screen N times (every pass
// repaints everything); the same texts and images drawn straight with
// Cairo and Pango, without the toolkit, are timed side by side as the peer.
//
// Then 128 disks of 61 rows each (the disk and 60 partitions): the disk
// list is built, laid out and painted, collapsed and expanded; the disk bar
// of the same size is built, laid out and painted. One branch is toggled
// in lists of different sizes and branches of different sizes are toggled
// in the same list, to show that the cost follows the branch.
//
// Usage: toolkit_bench [passes]   (default 200)
#include <cairo.h>
#include <pango/pangocairo.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/controls/disk_bar_builder.h"
#include "ui/controls/disk_list_ui.h"
#include "ui/controls/program_controls.h"
#include "ui/resource_table.h"
#include "ui/toolkit/builder/dialog_builder.h"
#include "ui/toolkit/controls/list_container_element_ui.h"
#include "ui/toolkit/core/paint_manager_ui.h"

namespace {

const char* kColumns[7] = {"C: WIN",   "NTFS",   "40.00 GB", "12.50 GB",
                           "27.50 GB", "System", "Primary"};

void WriteImage(const std::string& path, int w, int h, double r, double g, double b) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, r, g, b);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, r * 0.5, g * 0.5, b * 0.5);
  cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

std::string Layout() {
  std::string x =
      "<Window size='930,650'><Font name='DejaVu Sans' size='12' default='true'/>"
      "<Font name='DejaVu Sans' size='12' bold='true'/>"
      "<VerticalLayout bkcolor='#FFF4F7FB'>"
      "<HorizontalLayout height='60' bkimage=\"file='title.png' corner='8,8,8,8'\">"
      "<Label text='Zelvaran Tessaly Free 2.0' font='1' textcolor='#FFFFFFFF'/></HorizontalLayout>"
      "<HorizontalLayout><VerticalLayout width='220' bkcolor='#FFFFFFFF'>";
  for (int i = 0; i < 10; ++i)
    x += "<Label height='30' showhtml='true' text='{x 4}{f 0}{c #000000}Operation " +
         std::to_string(i) + "{/c}{/f}'/>";
  x += "</VerticalLayout><VerticalLayout>";
  for (int r = 0; r < 16; ++r) {
    x += "<HorizontalLayout height='26'>";
    for (int c = 0; c < 7; ++c)
      x += std::string("<Label showhtml='true' text='") + (c == 0 ? "{b}" : "") + kColumns[c] +
           (c == 0 ? "{/b}" : "") + "'/>";
    x += "</HorizontalLayout>";
  }
  x += "<HorizontalLayout height='150' inset='4,4,4,4' childpadding='4'>";
  for (int b = 0; b < 5; ++b)
    x += "<VerticalLayout bkimage=\"file='block.png' corner='8,8,8,8'\" inset='10,10,10,0'>"
         "<Label showhtml='true' text='C: WIN(NTFS) 40.00 GB'/>"
         "<Control height='12' bkimage=\"file='bar.png' corner='3,3,3,3'\"/></VerticalLayout>";
  x += "</HorizontalLayout></VerticalLayout></HorizontalLayout></VerticalLayout></Window>";
  return x;
}

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The peer: the same content drawn straight with Cairo and Pango.
void PaintDirect(cairo_t* cr, cairo_surface_t* title, cairo_surface_t* block,
                 PangoFontDescription* font, PangoFontDescription* bold) {
  cairo_set_source_rgb(cr, 0.96, 0.97, 0.98);
  cairo_paint(cr);
  cairo_save(cr);
  cairo_scale(cr, 930.0 / 32, 60.0 / 32);
  cairo_set_source_surface(cr, title, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  auto text = [&](const std::string& s, PangoFontDescription* f, double x, double y) {
    PangoLayout* l = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(l, f);
    pango_layout_set_text(l, s.c_str(), -1);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, l);
    g_object_unref(l);
  };
  text("Zelvaran Tessaly Free 2.0", bold, 4, 22);
  for (int i = 0; i < 10; ++i) text("Operation " + std::to_string(i), font, 4, 68 + 30 * i);
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 7; ++c) text(kColumns[c], c ? font : bold, 224 + c * 100, 66 + 26 * r);
  for (int b = 0; b < 5; ++b) {
    cairo_save(cr);
    cairo_translate(cr, 224 + b * 140, 500);
    cairo_scale(cr, 136.0 / 32, 142.0 / 32);
    cairo_set_source_surface(cr, block, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    text("C: WIN(NTFS) 40.00 GB", font, 234 + b * 140, 510);
  }
}

// --- The disk list and the disk bar at their largest ----------------------------

constexpr int kDisks = 128;
constexpr int kPartitions = 60;  // rows per disk: the disk and its partitions
constexpr int kRepeats = 7;

struct DiskBuilder : zt::IDialogBuilderCallback {
  zt::CControlUI* CreateControl(const char* tag) override { return zt::CreateProgramControl(tag); }
};

std::string DiskLayout() {
  std::string x =
      "<Window size='930,650'><Font name='DejaVu Sans' size='12' default='true'/>"
      "<VerticalLayout bkcolor='#FFFFFFFF'><DiskList name='disklist' height='300'><ListHeader "
      "height='24'>";
  for (const char* c : {"Partition", "File System", "Capacity", "Used", "Unused", "Status", "Type"})
    x += std::string("<ListHeaderItem text='") + c + "' width='120'/>";
  x += "</ListHeader></DiskList><List name='diskinfo' height='340'/></VerticalLayout></Window>";
  return x;
}

// Median of kRepeats runs of `fn` in ms; `before` runs untimed ahead of each.
template <typename Before, typename Fn>
double MedianMs(Before before, Fn fn) {
  std::vector<double> runs;
  for (int i = 0; i < kRepeats; ++i) {
    before();
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    runs.push_back(Ms(std::chrono::steady_clock::now() - t0));
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

// Fills the disk list with `disks` disks of `partitions` partitions each;
// returns the disk nodes.
std::vector<zt::CListExUI::Node*> FillDiskList(zt::CDiskListUI* list, int disks, int partitions) {
  std::vector<zt::CListExUI::Node*> nodes;
  list->RemoveAll();
  char text[160];
  for (int d = 0; d < disks; ++d) {
    std::snprintf(text, sizeof text, "{b}Disk %d (MBR){/b}|", d + 1);
    zt::CListExUI::Node* disk = list->AppendNode(text, nullptr);
    nodes.push_back(disk);
    for (int p = 0; p < partitions; ++p) {
      std::snprintf(text, sizeof text, "%c: DATA%d|NTFS|40.00 GB|12.50 GB|27.50 GB|None|%s|",
                    p < 24 ? 'D' + p : '*', p, p < 3 ? "Primary" : "Logical");
      list->AppendNode(text, disk);
    }
  }
  return nodes;
}

void FillDiskBar(zt::CListUI* bar, zt::CDiskListUI* list) {
  bar->RemoveAll();
  zt::ResetBlockCounter();
  char text[96];
  for (int d = 0; d < kDisks; ++d) {
    auto* row = new zt::CListContainerElementUI;
    row->SetFixedHeight(60);
    row->SetEnabled(false);
    bar->Add(row);
    auto* disk = new zt::CHorizontalLayoutOptionUI;
    row->Add(disk);
    disk->SetGroup("diskoption");
    std::snprintf(text, sizeof text, "Disk %d{n}MBR{n}2.00 TB", d + 1);
    zt::BuildDiskHeader(disk, text);
    for (int p = 0; p < kPartitions; ++p) {
      std::snprintf(text, sizeof text, "D: DATA%d(NTFS) 40.00 GB", p);
      zt::AddPartitionBlock(disk, text, 40000, 12500, 27500, p == 0, p < 3);
    }
    disk->SetOwnerList(list);
  }
}

// Registers the skin package linked into this program (the block images).
bool UseProgramSkin() {
  const zt::ResourceModule* module = zt::ProgramResources();
  zt::HRSRC res = zt::FindResourceA(module, 101, "ZIPRES");
  zt::HGLOBAL loaded = zt::LoadResource(module, res);
  if (loaded == nullptr) return false;
  zt::CPaintManagerUI::SetResourceZip(zt::LockResource(loaded), zt::SizeofResource(module, res));
  return true;
}

int RunDiskBench() {
  if (!UseProgramSkin()) {
    std::fprintf(stderr, "no skin package in this program\n");
    return 1;
  }
  zt::CPaintManagerUI pm;
  pm.InitOffscreen(930, 650);
  DiskBuilder callback;
  zt::CDialogBuilder builder;
  zt::CControlUI* root = builder.Create(DiskLayout(), "", &callback, &pm);
  if (root == nullptr) {
    std::fprintf(stderr, "layout: %s\n", builder.GetLastErrorMessage().c_str());
    return 1;
  }
  pm.AttachDialog(root);
  auto* list = static_cast<zt::CDiskListUI*>(pm.FindControl("disklist"));
  auto* bar = static_cast<zt::CListUI*>(pm.FindControl("diskinfo"));
  pm.PaintAll();

  const int rows = kDisks * (1 + kPartitions);
  std::vector<zt::CListExUI::Node*> disks;
  // Emptying the list (its rows are destroyed at the next paint) is not
  // part of the build.
  auto emptyList = [&] {
    list->RemoveAll();
    pm.PaintAll();
  };
  const double build =
      MedianMs(emptyList, [&] { disks = FillDiskList(list, kDisks, kPartitions); });
  const double listPaint = MedianMs([&] { list->NeedUpdate(); }, [&] { pm.PaintAll(); });
  const double collapseAll = MedianMs(
      [&] {
        for (auto* d : disks) list->SetNodeExpanded(d, true);
        pm.PaintAll();
      },
      [&] {
        for (auto* d : disks) list->SetNodeExpanded(d, false);
      });
  const double collapsedPaint = MedianMs([&] { list->NeedUpdate(); }, [&] { pm.PaintAll(); });
  const double expandAll = MedianMs(
      [&] {
        for (auto* d : disks) list->SetNodeExpanded(d, false);
        pm.PaintAll();
      },
      [&] {
        for (auto* d : disks) list->SetNodeExpanded(d, true);
      });
  pm.PaintAll();

  // One branch of 60 rows toggled: in the full list, and in a list of 8
  // disks; then branches of 6 and 60 rows in lists of the same size.
  auto toggleOne = [&](int diskCount, int partitions) {
    std::vector<zt::CListExUI::Node*> nodes = FillDiskList(list, diskCount, partitions);
    pm.PaintAll();
    zt::CListExUI::Node* middle = nodes[nodes.size() / 2];
    // Many toggles a sample: one is below the clock's resolution.
    constexpr int kToggles = 200;
    const double ms = MedianMs([] {},
                               [&] {
                                 for (int i = 0; i < kToggles; ++i) {
                                   list->SetNodeExpanded(middle, false);
                                   list->SetNodeExpanded(middle, true);
                                 }
                               });
    return ms * 1000.0 / (2 * kToggles);  // microseconds a toggle
  };
  const double branch60Big = toggleOne(kDisks, kPartitions);
  const double branch60Small = toggleOne(8, kPartitions);
  const double branch6Big = toggleOne(kDisks * 10, 6);
  const double branch600Big = toggleOne(kDisks / 10 + 1, 600);
  disks = FillDiskList(list, kDisks, kPartitions);
  pm.PaintAll();

  const double barBuild = MedianMs(
      [&] {
        bar->RemoveAll();
        pm.PaintAll();
      },
      [&] { FillDiskBar(bar, list); });
  const double barPaint = MedianMs([&] { bar->NeedUpdate(); }, [&] { pm.PaintAll(); });
  std::vector<zt::CControlUI*>* group = pm.GetOptionGroup("diskoption");
  const size_t blocks = group != nullptr ? group->size() : 0;
  const double select = MedianMs([] {},
                                 [&] {
                                   list->SelectItem(rows / 2);
                                   list->SelectItem(1);
                                 });
  // The bar alone: the disk list emptied, so the window's layout is the bar's.
  list->RemoveAll();
  pm.PaintAll();
  const double barOnlyPaint = MedianMs([&] { bar->NeedUpdate(); }, [&] { pm.PaintAll(); });
  const auto t0 = std::chrono::steady_clock::now();
  bar->RemoveAll();
  pm.PaintAll();
  const double barTeardown = Ms(std::chrono::steady_clock::now() - t0);

  std::printf("disk list %d disks x %d rows (%d rows), median of %d runs\n", kDisks,
              1 + kPartitions, rows, kRepeats);
  std::printf("  build (AppendNode)            %8.2f ms\n", build);
  std::printf("  layout and paint              %8.2f ms\n", listPaint);
  std::printf("  collapse every disk           %8.2f ms\n", collapseAll);
  std::printf("  layout and paint, collapsed   %8.2f ms\n", collapsedPaint);
  std::printf("  expand every disk             %8.2f ms\n", expandAll);
  std::printf("one branch collapsed + expanded, per toggle:\n");
  std::printf("  60 rows in %5d rows         %8.2f us\n", rows, branch60Big);
  std::printf("  60 rows in %5d rows         %8.2f us  (list 16x smaller: ratio %.2f)\n",
              8 * (1 + kPartitions), branch60Small, branch60Big / branch60Small);
  std::printf("   6 rows in %5d rows         %8.2f us\n", kDisks * 10 * 7, branch6Big);
  std::printf(" 600 rows in %5d rows         %8.2f us  (branch 100x: ratio %.1f)\n",
              (kDisks / 10 + 1) * 601, branch600Big, branch600Big / branch6Big);
  std::printf("disk bar %d disks x %d blocks (%zu blocks in \"diskoption\")\n", kDisks,
              1 + kPartitions, blocks);
  std::printf("  build (BuildDiskHeader, AddPartitionBlock) %8.2f ms\n", barBuild);
  std::printf("  layout and paint, with the full disk list  %8.2f ms\n", barPaint);
  std::printf("  layout and paint, the bar alone            %8.2f ms\n", barOnlyPaint);
  std::printf("  select a row and its block, twice          %8.2f ms\n", select);
  std::printf("  teardown (RemoveAll, destroyed at paint)   %8.2f ms  (once)\n", barTeardown);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int passes = argc > 1 ? std::atoi(argv[1]) : 200;
  if (passes <= 0) passes = 200;
  char tmpl[] = "/tmp/zt-tk-bench-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  std::string dir = tmpl;
  WriteImage(dir + "/title.png", 32, 32, 0.2, 0.4, 0.8);
  WriteImage(dir + "/block.png", 32, 32, 0.9, 0.9, 1.0);
  WriteImage(dir + "/bar.png", 16, 12, 0.2, 0.6, 0.2);
  zt::CPaintManagerUI::SetResourcePath(dir + "/");

  zt::CPaintManagerUI pm;
  pm.InitOffscreen(930, 650);
  zt::CDialogBuilder builder;
  zt::CControlUI* root = builder.Create(Layout(), "", nullptr, &pm);
  if (root == nullptr) {
    std::fprintf(stderr, "layout: %s\n", builder.GetLastErrorMessage().c_str());
    return 1;
  }
  pm.AttachDialog(root);
  pm.PaintAll();  // first pass: layout, fonts, images decoded

  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < passes; ++i) pm.PaintAll();
  double toolkit = Ms(std::chrono::steady_clock::now() - t0) / passes;

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 930, 650);
  cairo_surface_t* title = cairo_image_surface_create_from_png((dir + "/title.png").c_str());
  cairo_surface_t* block = cairo_image_surface_create_from_png((dir + "/block.png").c_str());
  PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 9");
  PangoFontDescription* bold = pango_font_description_from_string("DejaVu Sans Bold 9");
  cairo_t* cr = cairo_create(surface);
  PaintDirect(cr, title, block, font, bold);
  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < passes; ++i) PaintDirect(cr, title, block, font, bold);
  cairo_surface_flush(surface);
  double direct = Ms(std::chrono::steady_clock::now() - t0) / passes;
  cairo_destroy(cr);

  std::printf("full repaint 930x650, %d passes\n", passes);
  std::printf("  toolkit        %.3f ms per repaint\n", toolkit);
  std::printf("  cairo+pango    %.3f ms per repaint (peer: same content drawn directly)\n", direct);
  std::printf("  ratio toolkit/peer %.2f\n", toolkit / direct);

  pango_font_description_free(font);
  pango_font_description_free(bold);
  cairo_surface_destroy(title);
  cairo_surface_destroy(block);
  cairo_surface_destroy(surface);
  std::filesystem::remove_all(dir);
  return RunDiskBench();
}
