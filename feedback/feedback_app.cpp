#include "feedback/feedback_app.h"

#include <gtk/gtk.h>

#include <cstdio>

#include "feedback/feedback_dlg.h"

namespace zt {

std::string CFeedbackApp::TitleFromArgument(const char* argument) {
  if (g_utf8_validate(argument, -1, nullptr)) return argument;
  if (gchar* converted = g_locale_to_utf8(argument, -1, nullptr, nullptr, nullptr)) {
    std::string title = converted;
    g_free(converted);
    return title;
  }
  gchar* repaired = g_utf8_make_valid(argument, -1);
  std::string title = repaired;
  g_free(repaired);
  return title;
}

int CFeedbackApp::Run(int argc, char** argv) {
  // Nothing to do without a title; this is checked before any window system
  // is touched so that it also holds without a display.
  if (argc < 2) return 0;

  g_set_prgname("feedback");
  g_set_application_name("feedback");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "feedback: cannot open the display\n");
    return 1;
  }
  // gtk_init_check removes the toolkit's own options; the title is what
  // follows the program name.
  if (argc < 2) return 0;

  CFeedbackDlg dialog(TitleFromArgument(argv[1]));
  dialog.DoModal();
  return 0;
}

}  // namespace zt

int main(int argc, char** argv) {
  zt::CFeedbackApp app;
  return app.Run(argc, argv);
}
