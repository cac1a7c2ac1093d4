// toolkit_bench: how long a full repaint of a 930x650 window takes.
//
// The window is main-window-like: a nine-slice title bar, a 220-pixel
// column of marked-up rows, a 40-row table of seven text columns and a bar
// of nine-sliced blocks. It is painted off screen N times (every pass
// repaints everything); the same texts and images drawn straight with
// Cairo and Pango, without the toolkit, are timed side by side as the peer.
//
// Usage: toolkit_bench [passes]   (default 200)
#include <cairo.h>
#include <pango/pangocairo.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/toolkit/dialog_builder.h"
#include "ui/toolkit/paint_manager_ui.h"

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
  return 0;
}
